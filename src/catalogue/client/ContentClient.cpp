/*
 * Fetches a body into memory or streams it into a target, through one Transfer that is reused for
 * every hop and proxy route of the call. fetch and download install a body sink and hand the
 * transfer to run, which repeats run_hop until an answer names no further redirect. run_hop picks
 * the routes and lets the shared event loop perform each attempt. Between attempts the transfer
 * must be reset, by follow or start_again. Whether the body is complete is checked only after run
 * succeeds, before it is returned or committed.
 */
#include "catalogue/client/ContentClient.h"

#include "catalogue/ProxyLookup.h"
#include "catalogue/client/CurlEventLoop.h"
#include "catalogue/client/Transfer.h"

#include <curl/curl.h>

namespace {

constexpr int max_redirects = 20;

void initialise_curl_once()
{
    // A function-local static is initialised once even when several threads arrive together, so
    // repeated calls cost nothing.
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
    // Asked of the running library, since the macro only proves what the headers know. With the
    // bit set, the constructor does the start-up later.
    if (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_THREADSAFE)
        return;
#endif
    initialise_curl_once();
}

ContentClient::ContentClient(TransferSettings given) : settings(std::move(given))
{
    initialise_curl_once();
    // Made here and not in the initialiser list, because its constructor calls curl_multi_init,
    // which needs the global start-up done first.
    event_loop = std::make_unique<CurlEventLoop>();
}

ContentClient::~ContentClient() = default;

// Each hop of a redirect goes the way the system says for its own address (a
// bypass list, a PAC script, no_proxy), as browsers ask, with the same request
// and limits; curl checks each hop's address is https.
Outcome<> ContentClient::run(Transfer& transfer)
{
    for (int followed = 0;; ++followed) {
        if (Outcome<> hop = run_hop(transfer, followed > 0); !hop)
            return hop;
        const std::optional<QString> next = transfer.redirect_target();
        if (!next)
            return {};
        // Checked after the hop has run: with followed at 20, the 21st request has been answered,
        // and one more redirect ends in failure.
        if (followed == max_redirects)
            return Failure{QStringLiteral("Maximum (%1) redirects followed").arg(max_redirects)};
        transfer.follow(*next);
    }
}

Outcome<> ContentClient::run_hop(Transfer& transfer, bool redirected)
{
    if (transfer.setup_failure())
        return *transfer.setup_failure();
    const QString to_this_hop =
        redirected ? QStringLiteral("after a redirect to ") + transfer.host() + QStringLiteral(": ")
                   : QString();
    if (!settings.proxy_query) {
        if (const std::optional<QString> unusable =
                unusable_system_proxy_for(QUrl(transfer.address())))
            return Failure{to_this_hop + *unusable};
    }
    const std::optional<QList<ProxyRoute>> routes = proxy_routes_for(
        transfer.address(), settings.proxy_query ? settings.proxy_query : system_proxies_for);
    // No routes is reported like a transfer without a result: outcome turns nullopt into "the
    // program is closing".
    if (!routes)
        return transfer.outcome(std::nullopt);
    // Past the first hop, a failure to get there says which host it was, and
    // through which proxy.
    const auto at_this_hop = [&transfer, redirected](std::optional<CURLcode> code,
                                                     const QString& reason) -> Outcome<> {
        // These reasons stay bare: closing, an answer that did arrive (CURLE_OK with a bad
        // status), a refused protocol, and a stop by the answer's own rules.
        if (!redirected || !code || *code == CURLE_OK || *code == CURLE_UNSUPPORTED_PROTOCOL ||
            transfer.answer().stopped_by())
            return Failure{reason};
        const QByteArray& proxy = transfer.current_route().address;
        return Failure{QStringLiteral("after a redirect to ") + transfer.host() +
                       (proxy.isEmpty()
                            ? QString()
                            : QStringLiteral(" through the proxy ") + QString::fromUtf8(proxy)) +
                       QStringLiteral(": ") + reason};
    };
    // The routes in the system's order, as browsers take them: the next one
    // only when a proxy cannot be reached at all.
    for (qsizetype next = 0;; ++next) {
        transfer.use_route(routes->at(next));
        if (transfer.setup_failure())
            return *transfer.setup_failure();
        const std::optional<CURLcode> code =
            event_loop->perform(transfer.handle(), transfer.quick_exit());
        // Must come before any return: the transfer's destructor would otherwise clean up a handle
        // that curl still holds.
        if (event_loop->has_abandoned())
            transfer.abandon();
        if (!transfer.missed_its_proxy(code)) {
            const Outcome<> ended = transfer.outcome(code);
            return ended ? ended : at_this_hop(code, ended.reason());
        }
        // A direct route never counts as a missed proxy, so the address named here is not empty.
        if (next + 1 == routes->size())
            // The line names the proxy the office set, not the content server.
            return Failure{to_this_hop + QStringLiteral("the proxy ") +
                           QString::fromUtf8(routes->at(next).address) +
                           QStringLiteral(" cannot be reached: ") +
                           transfer.outcome(code).reason()};
        // Clears the error text and the answer's state, so that the failed proxy leaves nothing
        // behind for the next route.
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
    // curl's own decoding is switched off, so its success does not show that a compressed body
    // reached its end.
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
    // Opening waits for the first piece, so a transfer that fails before any body leaves the
    // target untouched.
    bool opened = false;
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
    return target.commit(transfer.answer().delivered_bytes());
}
