#include "app/ShutdownRequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: the handler may only write a byte; the GUI thread reads it.
int signal_pipe[2] = {-1, -1};
volatile std::sig_atomic_t received_signal = 0;
std::function<void()> request_handler;

void on_signal(int number)
{
    received_signal = number;
    const unsigned char byte = static_cast<unsigned char>(number);
    const ssize_t written = ::write(signal_pipe[1], &byte, 1);
    (void)written; // a full pipe already holds a request
}

} // namespace

void listen_for_shutdown_requests(std::function<void()> on_request)
{
    if (signal_pipe[0] >= 0 || ::pipe(signal_pipe) != 0)
        return;
    for (const int end : signal_pipe) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    request_handler = std::move(on_request);
    // Lives as long as the application: it hears requests until the very end.
    auto* notifier =
        new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        unsigned char byte = 0;
        while (::read(signal_pipe[0], &byte, 1) == 1) {
        }
        if (request_handler)
            request_handler();
    });

    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

void shutdown_requests_done() {}

int shutdown_signal()
{
    return received_signal;
}
