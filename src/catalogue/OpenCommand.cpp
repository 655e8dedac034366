#include "catalogue/OpenCommand.h"

#include "app/shared/Diagnostics.h"
#include "app/shared/OperationWait.h"

#include <QProcess>

#include <csignal>

Outcome<> run_open_command(const QString& command, const QString& argument)
{
    // The wait outlives the process, whose end it hears of.
    OperationWait wait;
    QProcess process;
    QObject::connect(&process, &QProcess::finished, [&wait] { wait.finish(); });
    QObject::connect(&process, &QProcess::errorOccurred, [&wait](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            wait.finish();
    });
    // The program ignores SIGPIPE and SIGXFSZ, and an ignored signal stays
    // ignored across exec; the child gets the default actions back, which every
    // program expects (the tests' stand-in for "open" checks them). QProcess
    // sees to SIGPIPE alone.
#ifdef SIGXFSZ
    process.setChildProcessModifier([] {
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        sigaction(SIGXFSZ, &default_action, nullptr);
    });
#endif
    // An argument list, never a shell: spaces and quotes in paths mean nothing.
    process.start(command, QStringList{argument});
    if (!wait.run()) {
        process.kill();
        process.waitForFinished();
        return Failure{QStringLiteral("the program is closing")};
    }
    if (process.error() == QProcess::FailedToStart)
        return Failure{QStringLiteral("cannot run ") + command + QStringLiteral(": ") +
                       process.errorString()};
    if (process.exitStatus() != QProcess::NormalExit)
        return Failure{QStringLiteral("\"open ") + argument + QStringLiteral("\" crashed")};
    if (process.exitCode() != 0) {
        // open's own words say why (no application for the file, the app
        // damaged, access refused): they follow, as a server's would.
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return Failure{QStringLiteral("\"open ") + argument +
                       QStringLiteral("\" ended with exit status ") +
                       QString::number(process.exitCode()) +
                       (said.isEmpty() ? QString() : QStringLiteral(": ") + server_text(said))};
    }
    return {};
}
