#pragma once

#include "app/shared/Outcome.h"
#include "catalogue/ProxyLookup.h"
#include "catalogue/client/Answer.h"
#include "catalogue/client/TransferSettings.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <optional>

// One request: its curl handle and the options that hold it to what curl can
// judge (https only, redirects, certificates, connect time, stalls), the route
// it takes, and its Answer, which judges what curl cannot. How it is run is the
// caller's: it knows nothing of sockets.
class Transfer {
public:
    Transfer(const QString& address, const RequestHeaders& headers, qint64 largest_body,
             const TransferSettings& setup);
    ~Transfer();

    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* handle() const { return easy; }
    const QString& address() const { return url; }
    // The first setting this libcurl refused, if any: the transfer must not run
    // without it.
    const std::optional<Failure>& setup_failure() const { return refused; }

    // Whether curl leaves a lookup thread to run out alone when the transfer
    // ends early, rather than waiting for it.
    bool quick_exit() const { return quick_exit_set; }
    // Leaves the handle to the system: the program is ending and cleaning it up
    // would wait for its lookup.
    void abandon() { easy = nullptr; }

    // What the answer shows, and where its body goes.
    Answer& answer() { return heard; }
    const Answer& answer() const { return heard; }

    // Goes to the server by `way`: a proxy, or directly.
    void use_route(const ProxyRoute& way);
    // Whether the transfer never reached the proxy it was sent to, so that the
    // next route may be tried.
    bool missed_its_proxy(std::optional<CURLcode> code) const;
    // Clears what an attempt that never reached its proxy left, for the next.
    void start_again();
    // The route this attempt took.
    const ProxyRoute& current_route() const { return route; }

    // Where the final answer redirects to, resolved against the address; none
    // when it is no redirect.
    std::optional<QString> redirect_target() const;
    // Sends the same request to `next`, a redirect's target.
    void follow(const QString& next);
    // The host of the address asked.
    QString host() const;

    // The transfer's outcome from curl's result; no result: the program is closing.
    Outcome<> outcome(std::optional<CURLcode> code) const;

private:
    template <typename Value> void set(CURLoption option, Value value);
    void configure(const TransferSettings& setup);

    CURL* easy;
    QString url;
    QByteArray url_bytes;
    QByteArray ca_file;
    ProxyRoute route;
    curl_slist* header_list = nullptr;
    char error_text[CURL_ERROR_SIZE];
    std::optional<Failure> refused;
    bool quick_exit_set = false;
    Answer heard;
};
