// Stands in for the macOS "open" command in tests, on every system. Each call
// appends one line to open_calls.txt beside this program: the number of
// arguments, the first argument and the time in seconds, separated by tabs. It
// ends with the status given on line N of exit_statuses beside it for the Nth
// call (0 when there is none), saying why on standard error when it is not 0. Like any program, it
// expects SIGPIPE's and SIGXFSZ's default actions: it refuses to run with either ignored, which a
// parent that ignores it would leave it.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[])
{
#ifdef SIGPIPE
    if (std::signal(SIGPIPE, SIG_DFL) == SIG_IGN) {
        std::fputs("open stand-in: started with SIGPIPE ignored\n", stderr);
        return 99;
    }
#endif
#ifdef SIGXFSZ
    if (std::signal(SIGXFSZ, SIG_DFL) == SIG_IGN) {
        std::fputs("open stand-in: started with SIGXFSZ ignored\n", stderr);
        return 99;
    }
#endif
    // Qt reads the arguments as the system gives them, whatever their letters.
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QDir here(QCoreApplication::applicationDirPath());

    QFile calls(here.filePath(QStringLiteral("open_calls.txt")));
    if (!calls.open(QIODevice::ReadWrite | QIODevice::Append))
        return 100;
    calls.seek(0);
    const qsizetype earlier_calls = calls.readAll().count('\n');
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    calls.write(QString::number(arguments.size()).toUtf8() + '\t' + arguments.value(0).toUtf8() +
                '\t' + QByteArray::number(now, 'f', 3) + '\n');
    calls.close();

    QFile statuses(here.filePath(QStringLiteral("exit_statuses")));
    if (!statuses.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = statuses.readAll().split('\n');
    const int status = lines.value(earlier_calls).trimmed().toInt();
    // As the real command does, a failure says why on standard error.
    if (status != 0)
        std::fprintf(stderr, "The file %s could not be opened.\n",
                     arguments.value(0).toUtf8().constData());
    return status;
}
