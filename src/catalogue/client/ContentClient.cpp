/*
 * Runs one GET per call and returns only when it has ended. fetch() and download() each build a
 * Transfer, hang a body sink on its Answer and pass it to run(), which repeats it along the proxy
 * routes until a route's proxy is reached or none is left. Checks on the finished body come after
 * run() succeeds, because curl's result does not cover them.
 */
#include "catalogue/client/ContentClient.h"

#include "catalogue/ProxyLookup.h"
#include "catalogue/client/CurlEventLoop.h"
#include "catalogue/client/Transfer.h"

#include <curl/curl.h>

namespace {

void initialise_curl_once()
{
    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    Q_UNUSED(initialised);
}

} // namespace

void ContentClient::start_up_before_threads()
{
#ifdef CURL_VERSION_THREADSAFE
    // Asked of the running libcurl: the macro only shows that the headers know the flag.
    if (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_THREADSAFE)
        return;
#endif
    initialise_curl_once();
}

ContentClient::ContentClient(TransferSettings given) : settings(std::move(given))
{
    initialise_curl_once();
    // Made here, not in the initialiser list, because its constructor already calls curl and must
    // follow the global start-up.
    event_loop = std::make_unique<CurlEventLoop>();
}

ContentClient::~ContentClient() = default;

Outcome<> ContentClient::run(Transfer& transfer)
{
    if (transfer.setup_failure())
        return *transfer.setup_failure();
    const std::optional<QList<ProxyRoute>> routes = proxy_routes_for(
        transfer.address(), settings.proxy_query ? settings.proxy_query : system_proxies_for);
    if (!routes)
        return transfer.outcome(std::nullopt);
    // The routes in the system's order, as browsers take them: the next one
    // only when a proxy cannot be reached at all.
    for (qsizetype next = 0;; ++next) {
        transfer.use_route(routes->at(next));
        if (transfer.setup_failure())
            return *transfer.setup_failure();
        const std::optional<CURLcode> code =
            event_loop->perform(transfer.handle(), transfer.quick_exit());
        // The transfer has to know before its destructor runs, since an abandoned easy handle must
        // not be cleaned up.
        if (event_loop->has_abandoned())
            transfer.abandon();
        // Any other end is final. With routes A and B, a refused connection to A moves on to B,
        // but a 404 received through A is returned at once.
        if (!transfer.missed_its_proxy(code))
            return transfer.outcome(code);
        if (next + 1 == routes->size())
            // The line names the proxy the office set, not the content server.
            return Failure{
                QStringLiteral("the proxy ") + QString::fromUtf8(routes->at(next).address) +
                QStringLiteral(" cannot be reached: ") + transfer.outcome(code).reason()};
        transfer.start_again();
    }
}

Outcome<QByteArray> ContentClient::fetch(const QString& url, const RequestHeaders& headers)
{
    Transfer transfer(url, headers, settings.limits.manifest_size, settings);
    QByteArray body;
    transfer.answer().body_sink = [&body](QByteArrayView piece) -> Outcome<> {
        body.append(piece);
        return {};
    };
    if (Outcome<> ran = run(transfer); !ran)
        return Failure{ran.reason()};
    // curl's own decoding is off, so a coded stream cut short can still end as CURLE_OK; only the
    // decoder knows.
    if (Outcome<> decoded = transfer.answer().decoded_whole(); !decoded)
        return Failure{decoded.reason()};
    return body;
}

Outcome<> ContentClient::download(const QString& url, const RequestHeaders& headers,
                                  DownloadTarget& target,
                                  const std::function<void(TransferProgress)>& progress)
{
    Transfer transfer(url, headers, settings.limits.download_size, settings);
    transfer.answer().whole_file_wanted = true;
    bool opened = false;
    // The target is opened by the first decoded piece, so a transfer that delivers no bytes never
    // opens it.
    transfer.answer().body_sink = [&target, &opened](QByteArrayView piece) -> Outcome<> {
        if (!opened) {
            if (Outcome<> ready = target.open(); !ready)
                return ready;
            opened = true;
        }
        return target.write(piece);
    };
    transfer.answer().progress = progress;
    if (Outcome<> ran = run(transfer); !ran)
        return ran;
    if (Outcome<> whole = transfer.answer().whole_file(); !whole)
        return whole;
    // The size is counted after decoding: 1000 gzip bytes that expand to 4000 are committed as
    // 4000.
    return target.commit(transfer.answer().delivered_bytes());
}
