#include "catalogue/client/CurlEventLoop.h"

#include "app/shared/OperationWait.h"

CurlEventLoop::CurlEventLoop() : multi(curl_multi_init())
{
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    // Without its socket and timer callbacks no transfer would ever move.
    ready =
        multi != nullptr &&
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &CurlEventLoop::on_socket) == CURLM_OK &&
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this) == CURLM_OK &&
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &CurlEventLoop::on_timer) == CURLM_OK &&
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this) == CURLM_OK;
}

CurlEventLoop::~CurlEventLoop()
{
    // A transfer left to the system at the program's end (see perform()) may
    // still be held by a lookup thread: cleaning up would wait for it.
    if (abandoned)
        return;
    // curl lets go of its cached connections here, outside any signal.
    ending = true;
    curl_multi_cleanup(multi);
    sockets.clear();
}

std::optional<CURLcode> CurlEventLoop::perform(CURL* easy, bool quick_exit)
{
    if (OperationWait::closing())
        return std::nullopt;
    if (!ready)
        return CURLE_FAILED_INIT;
    if (const CURLMcode added = curl_multi_add_handle(multi, easy); added != CURLM_OK)
        return CURLE_FAILED_INIT;
    // The transfer starts at once (on a kept connection, the request goes
    // out), so that the server answers while the wait is being set up; curl
    // would otherwise be started by its timer, from inside the wait.
    act(CURL_SOCKET_TIMEOUT, 0);
    bool ended = results.count(easy) > 0;
    if (!ended) {
        OperationWait wait;
        waits[easy] = &wait;
        ended = wait.run() || results.count(easy) > 0;
        waits.erase(easy);
    }
    const auto result = results.find(easy);
    std::optional<CURLcode> code;
    if (result != results.end()) {
        code = result->second;
        results.erase(result);
    }
    if (!ended && !quick_exit) {
        // The program is closing and this libcurl would join a lookup thread
        // that may run for many seconds: the process is ending, so the handle
        // is left to the system instead.
        abandoned = true;
        return std::nullopt;
    }
    curl_multi_remove_handle(multi, easy);
    if (!ended)
        return std::nullopt;
    return code;
}

int CurlEventLoop::on_socket(CURL*, curl_socket_t descriptor, int what, void* self, void*)
{
    static_cast<CurlEventLoop*>(self)->watch(descriptor, what);
    return 0;
}

int CurlEventLoop::on_timer(CURLM*, long timeout_ms, void* self)
{
    QTimer& loop_timer = static_cast<CurlEventLoop*>(self)->timer;
    if (timeout_ms < 0)
        loop_timer.stop();
    else
        loop_timer.start(static_cast<int>(qMin<long>(timeout_ms, 24L * 3600 * 1000)));
    return 0;
}

void CurlEventLoop::watch(curl_socket_t descriptor, int what)
{
    if (what == CURL_POLL_REMOVE) {
        const auto found = sockets.find(descriptor);
        if (found == sockets.end())
            return;
        // curl may drop a socket from inside that socket's own signal.
        if (!ending)
            for (auto* notifier : {found->second.read.release(), found->second.write.release()})
                if (notifier) {
                    notifier->setEnabled(false);
                    notifier->deleteLater();
                }
        sockets.erase(found);
        return;
    }
    Watch& watched = sockets[descriptor];
    enable(watched.read, descriptor, QSocketNotifier::Read, CURL_CSELECT_IN,
           what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    enable(watched.write, descriptor, QSocketNotifier::Write, CURL_CSELECT_OUT,
           what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void CurlEventLoop::enable(std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t descriptor,
                           QSocketNotifier::Type type, int event, bool wanted)
{
    if (!notifier && wanted) {
        notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(descriptor), type);
        QObject::connect(notifier.get(), &QSocketNotifier::activated,
                         [this, descriptor, event] { act(descriptor, event); });
    } else if (notifier) {
        notifier->setEnabled(wanted);
    }
}

void CurlEventLoop::act(curl_socket_t descriptor, int events)
{
    int running = 0;
    curl_multi_socket_action(multi, descriptor, events, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        results[message->easy_handle] = message->data.result;
        if (const auto waiting = waits.find(message->easy_handle); waiting != waits.end())
            waiting->second->finish();
    }
}
