#include "app/Program.h"

#include "app/App.h"
#include "app/ParentConsole.h"
#include "app/PlatformLocations.h"
#include "app/ShutdownRequests.h"
#include "app/shared/OperationWait.h"
#include "catalogue/ProxyLookup.h"
#include "catalogue/client/ContentClient.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

int run_program(int argc, char* argv[], const std::function<AppEnvironment()>& environment,
                const std::function<void(App&)>& started)
{
#ifdef SIGPIPE
    // A line that cannot be written (standard output a pipe that nobody reads)
    // is dropped, and the program goes on; a child gets the default back (QProcess
    // sees to it). curl, told not to use signals, leaves this alone.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    // A write past the file-size limit (ulimit -f) fails with its own reason,
    // which the download's line gives, rather than ending the program unheard.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Before any other thread exists, where the running libcurl needs that.
    ContentClient::start_up_before_threads();

    // Before anything is printed, so that every line reaches a terminal on Windows.
    use_parent_console();

    // Settled before the GUI exists, so that the notice of an unsupported system
    // comes first.
    settled_platform_locations();

    QApplication application(argc, argv);
    // After the console is attached, which resets its handlers on Windows. A
    // request from the system ends the program as a close request does; the
    // handler may run on another thread, so it only posts.
    listen_for_shutdown_requests([] {
        QMetaObject::invokeMethod(
            qApp, [] { OperationWait::request_close(); }, Qt::QueuedConnection);
    });

    int status = 0;
    {
        App window(environment ? environment() : AppEnvironment::of_this_computer());
        window.show();
        if (started)
            QTimer::singleShot(0, &window, [&window, &started] { started(window); });
        status = QApplication::exec();
    }
    shutdown_requests_done();

    // A proxy lookup the system never answered would hold the exit: the process
    // ends without waiting for it.
    if (proxy_lookup_still_running()) {
        std::fflush(stdout);
        std::_Exit(status);
    }
    if (const int signal_number = shutdown_signal()) {
        std::fflush(stdout);
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
    }
    return status;
}
