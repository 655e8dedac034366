#include "app/shared/System.h"
#include "support/OpenStandIn.h"
#include "support/TestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#endif

// The program ended by a signal in the middle of a download, as a terminal's
// Ctrl+C, a closed terminal or the system's shut-down end it: the transfer stops
// as a close request stops it, nothing partial stays, and then the program
// ends as the signal ends a process.
class TestShutdownSignals : public QObject {
    Q_OBJECT

private slots:
    void a_signal_ends_the_download_cleanly_data();
    void a_signal_ends_the_download_cleanly();
    void output_that_nobody_reads_ends_nothing();
    void a_file_size_limit_fails_the_download_data();
    void a_file_size_limit_fails_the_download();
    void a_close_during_a_hung_proxy_lookup_ends_the_program();
};

void TestShutdownSignals::a_signal_ends_the_download_cleanly_data()
{
    QTest::addColumn<int>("signal_number");
#ifdef _WIN32
    QTest::newRow("Windows") << 0;
#else
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
#endif
}

void TestShutdownSignals::a_signal_ends_the_download_cleanly()
{
#ifdef _WIN32
    QSKIP("POSIX signals; the Windows console's events are not sent from here");
#else
    QFETCH(int, signal_number);
    TestServer server;
    QVERIFY(server.ready());
    const QString path = QStringLiteral("/attachments/icons/Pack.streamDeckIconPack");
    // A byte every two seconds: the download would run for minutes.
    server.serve(path, TestServer::Answer(200, QByteArray(100, 'x'), TestServer::Mode::drip));
    QTemporaryDir folder;
    const QString earlier = folder.filePath(QStringLiteral("Pack.streamDeckIconPack"));
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier copy");
    }

    QProcess program;
    program.start(QStringLiteral(DOWNLOAD_UNTIL_ENDED),
                  {server.origin(), server.ca_file(), folder.path()});
    QVERIFY(program.waitForStarted());
    // Until the first bytes are in the temporary file beside the earlier copy.
    const QStringList pattern{QStringLiteral(".Pack.streamDeckIconPack.vantorix-part-*")};
    QTRY_VERIFY_WITH_TIMEOUT(
        !QDir(folder.path()).entryList(pattern, QDir::Files | QDir::Hidden).isEmpty(), 15000);
    QTest::qWait(500);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal_number), 0);
    QVERIFY(program.waitForFinished(10000));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    // Ended by the signal itself, as a shell expects, once it had cleaned up.
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    // The download's line last (the notice of an unsupported system may come first).
    const QList<QByteArray> lines = program.readAllStandardOutput().split('\n');
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.at(lines.size() - 2),
             QByteArray("Failed to download the file. Error: the program is closing"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Pack.streamDeckIconPack")});
    QFile file(earlier);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("earlier copy"));
#endif
}

// Standard output a pipe whose reading end is closed before the first line:
// each line is lost, and the program goes on all the same, shows its window,
// saves the file and hands it over to an "open" that gets SIGPIPE's default
// action back (the stand-in refuses to run without it).
void TestShutdownSignals::output_that_nobody_reads_ends_nothing()
{
#ifdef _WIN32
    QSKIP("SIGPIPE is POSIX's");
#else
    TestServer server;
    QVERIFY(server.ready());
    server.serve(QStringLiteral("/attachments/icons/Pack.streamDeckIconPack"), "pack bytes");
    QTemporaryDir folder;
    OpenStandIn open(folder.path());

    int unread[2];
    QCOMPARE(::pipe(unread), 0);
    ::close(unread[0]);
    QCOMPARE(::fcntl(unread[1], F_SETFD, FD_CLOEXEC), 0);
    QProcess program;
    const int output = unread[1];
    program.setChildProcessModifier([output] { ::dup2(output, STDOUT_FILENO); });
    program.start(QStringLiteral(DOWNLOAD_UNTIL_ENDED),
                  {server.origin(), server.ca_file(), folder.path(), open.command()});
    ::close(unread[1]);
    QVERIFY(program.waitForStarted());

    const QString saved = folder.filePath(QStringLiteral("Pack.streamDeckIconPack"));
    QTRY_VERIFY_WITH_TIMEOUT(open.calls().contains(opened(saved)), 15000);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("pack bytes"));
    // Still running, its window open, after every line it had to print.
    QTest::qWait(300);
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(5000));
#endif
}

void TestShutdownSignals::a_file_size_limit_fails_the_download_data()
{
    QTest::addColumn<qsizetype>("file_size");
    QTest::addColumn<bool>("within_the_limit");
    QTest::newRow("a file past the limit") << qsizetype(1 << 20) << false;
    // Handed over to an "open" that gets SIGXFSZ's default action back (the
    // stand-in refuses to run without it).
    QTest::newRow("a file within the limit") << qsizetype(1000) << true;
}

// A file-size limit (ulimit -f) below the file: the write fails with the
// system's reason in the line, the earlier copy stays, and the program goes on.
void TestShutdownSignals::a_file_size_limit_fails_the_download()
{
#ifdef _WIN32
    QSKIP("RLIMIT_FSIZE is POSIX's");
#else
    QFETCH(qsizetype, file_size);
    QFETCH(bool, within_the_limit);
    TestServer server;
    QVERIFY(server.ready());
    server.serve(QStringLiteral("/attachments/icons/Pack.streamDeckIconPack"),
                 QByteArray(file_size, 'x'));
    QTemporaryDir folder;
    OpenStandIn open(folder.path());
    const QString saved = folder.filePath(QStringLiteral("Pack.streamDeckIconPack"));
    {
        QFile file(saved);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier copy");
    }

    QProcess program;
    program.setChildProcessModifier([] {
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(QStringLiteral(DOWNLOAD_UNTIL_ENDED),
                  {server.origin(), server.ca_file(), folder.path(), open.command()});
    QVERIFY(program.waitForStarted());
    QByteArray output;
    const QByteArray line_start = within_the_limit ? QByteArray("File successfully downloaded")
                                                   : QByteArray("Failed to download the file");
    QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput()).contains(line_start),
                             15000);
    QCOMPARE(program.state(), QProcess::Running);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (within_the_limit) {
        QCOMPARE(file.readAll(), QByteArray(file_size, 'x'));
        QTRY_VERIFY_WITH_TIMEOUT(open.calls().contains(opened(saved)), 15000);
    } else {
        QVERIFY2(output.contains("File too large"), output.constData());
        QCOMPARE(file.readAll(), QByteArray("earlier copy"));
        const QStringList partial{QStringLiteral(".Pack.streamDeckIconPack.vantorix-part-*")};
        QCOMPARE(QDir(folder.path()).entryList(partial, QDir::Files | QDir::Hidden), QStringList());
    }
    program.terminate();
    QVERIFY(program.waitForFinished(5000));
#endif
}

// The system's proxy lookup hangs (on Linux, libproxy fetching a PAC script from
// a server that never answers) and the window is closed meanwhile: the
// download ends, and so does the program, at once, rather than waiting at its
// exit for a lookup that never ends.
void TestShutdownSignals::a_close_during_a_hung_proxy_lookup_ends_the_program()
{
    if (current_system() != System::other)
        QSKIP("the PAC script comes from the system's settings here, not from https_proxy");
    TestServer server;
    QVERIFY(server.ready());
    QTcpServer silent_pac_server;
    QVERIFY(silent_pac_server.listen(QHostAddress::LocalHost));
    QTemporaryDir folder;

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("https_proxy"),
        QStringLiteral("pac+http://127.0.0.1:%1/proxy.pac").arg(silent_pac_server.serverPort()));
    environment.remove(QStringLiteral("no_proxy"));
    environment.remove(QStringLiteral("NO_PROXY"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(DOWNLOAD_UNTIL_ENDED),
                  {server.origin(), server.ca_file(), folder.path(), QStringLiteral("/bin/true"),
                   QStringLiteral("1500")});
    QVERIFY(program.waitForStarted());
    // The lookup has asked for the PAC script: it hangs from here.
    QTRY_VERIFY_WITH_TIMEOUT(silent_pac_server.hasPendingConnections(), 10000);

    QElapsedTimer clock;
    clock.start();
    QVERIFY2(program.waitForFinished(15000), "the program did not end after its window closed");
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(program.readAllStandardOutput().contains(
        "Failed to download the file. Error: the program is closing"));
    QVERIFY(server.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestShutdownSignals)
#include "tst_shutdown_signals.moc"
