#pragma once

#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <map>
#include <memory>
#include <optional>

class OperationWait;

// libcurl's multi interface driven by the GUI thread's event loop: curl's
// sockets are watched by QSocketNotifiers and its time-outs kept by one QTimer,
// as libcurl's own event-loop examples do with libuv and libevent. Each
// transfer is waited for in an OperationWait. What a transfer asks for and what
// its answer must be are the caller's: this knows nothing of HTTP.
class CurlEventLoop {
public:
    CurlEventLoop();
    ~CurlEventLoop();

    CurlEventLoop(const CurlEventLoop&) = delete;
    CurlEventLoop& operator=(const CurlEventLoop&) = delete;

    // Runs one transfer to its end and gives curl's result; no result when the
    // program began to close first. Each transfer's end is its own: a message
    // about another one is kept for it. `quick_exit`: curl leaves a lookup
    // thread to end alone, so that the handle can be cleaned up at once.
    std::optional<CURLcode> perform(CURL* easy, bool quick_exit);

    // Whether a transfer was left to the system: its easy handle must not be
    // cleaned up either.
    bool has_abandoned() const { return abandoned; }

private:
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static int on_socket(CURL*, curl_socket_t descriptor, int what, void* self, void*);
    static int on_timer(CURLM*, long timeout_ms, void* self);

    void watch(curl_socket_t descriptor, int what);
    void enable(std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t descriptor,
                QSocketNotifier::Type type, int event, bool wanted);
    void act(curl_socket_t descriptor, int events);

    CURLM* multi;
    QTimer timer;
    std::map<curl_socket_t, Watch> sockets;
    // The wait of each running transfer, and the results not yet taken.
    std::map<CURL*, OperationWait*> waits;
    std::map<CURL*, CURLcode> results;
    bool ready = false;
    bool ending = false;
    bool abandoned = false;
};
