#include "catalogue/client/Transfer.h"

#include "catalogue/TlsPolicy.h"

#include <QUrl>

#include <algorithm>

namespace {

// Large reads keep a download's cost per byte low: fewer callbacks and writes.
constexpr long receive_buffer_size = 128 * 1024;

} // namespace

Transfer::Transfer(const QString& address, const RequestHeaders& headers, qint64 largest_body,
                   const TransferSettings& setup)
    : easy(curl_easy_init()), url(address), heard(easy, largest_body)
{
    for (const QByteArray& header : headers)
        header_list = curl_slist_append(header_list, header.constData());
    // Nothing but the caller's headers: curl's own Accept goes unless the
    // caller sends one.
    const bool has_accept = std::any_of(headers.cbegin(), headers.cend(), [](const auto& h) {
        return h.toLower().startsWith("accept:");
    });
    if (!has_accept)
        header_list = curl_slist_append(header_list, "Accept:");
    // Without it a server may pick any coding; with it, the two that Answer
    // decodes, as browsers ask.
    header_list = curl_slist_append(header_list, "Accept-Encoding: gzip, deflate");
    error_text[0] = '\0';
    configure(setup);
}

Transfer::~Transfer()
{
    curl_easy_cleanup(easy);
    curl_slist_free_all(header_list);
}

Outcome<> Transfer::outcome(std::optional<CURLcode> code) const
{
    if (!code)
        return Failure{QStringLiteral("the program is closing")};
    if (heard.stopped_by())
        return *heard.stopped_by();
    // A redirect's body is left unread once its headers are in.
    if (redirect_target() && (*code == CURLE_OK || heard.redirect_body_skipped()))
        return {};
    if (*code != CURLE_OK)
        return Failure{error_text[0] != '\0' ? server_text(QString::fromUtf8(error_text).trimmed())
                                             : QString::fromUtf8(curl_easy_strerror(*code))};
    if (!heard.success_status())
        return Failure{heard.status_text()};
    return {};
}

// A direct route has an empty address, so that curl reads no proxy variables of
// its own. Office proxies ask for a login by NTLM or Negotiate as often as by
// Basic: curl picks what the proxy offers, and where it has SSPI (Windows) and
// no login is given, it uses the account the user is logged in with.
void Transfer::use_route(const ProxyRoute& way)
{
    route = way;
    set(CURLOPT_PROXY, route.address.constData());
    // A login is for its own proxy alone: none is left from the route before.
    set(CURLOPT_PROXYUSERNAME, static_cast<const char*>(nullptr));
    set(CURLOPT_PROXYPASSWORD, static_cast<const char*>(nullptr));
    if (route.address.isEmpty())
        return;
    set(CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_ANY));
    if (!route.user.isEmpty()) {
        set(CURLOPT_PROXYUSERNAME, route.user.constData());
        set(CURLOPT_PROXYPASSWORD, route.password.constData());
    } else if (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_SSPI) {
        set(CURLOPT_PROXYUSERPWD, ":");
    }
}

bool Transfer::missed_its_proxy(std::optional<CURLcode> code) const
{
    if (!code || route.address.isEmpty())
        return false;
    if (*code == CURLE_COULDNT_CONNECT || *code == CURLE_COULDNT_RESOLVE_PROXY)
        return true;
    // A proxy whose host drops the connection attempt is as unreachable as one
    // that refuses it: the connect limit ran out before any connection.
    curl_off_t connected_after = 0;
    return *code == CURLE_OPERATION_TIMEDOUT &&
           curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected_after) == CURLE_OK &&
           connected_after == 0;
}

std::optional<QString> Transfer::redirect_target() const
{
    if (!heard.redirect_status())
        return std::nullopt;
    // curl resolves the Location against the address it answered, as RFC 3986
    // does; it tells only of a transfer that read its redirect's body, which
    // Answer leaves unread, so its URL parser is given the two as it would be.
    const char* next = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next)
        return QString::fromUtf8(next);
    CURLU* resolved = curl_url();
    if (!resolved)
        return std::nullopt;
    const QByteArray location = heard.redirect_location();
    std::optional<QString> target;
    char* text = nullptr;
    if (curl_url_set(resolved, CURLUPART_URL, url_bytes.constData(), 0) == CURLUE_OK &&
        curl_url_set(resolved, CURLUPART_URL, location.constData(),
                     CURLU_URLENCODE | CURLU_ALLOW_SPACE) == CURLUE_OK &&
        curl_url_get(resolved, CURLUPART_URL, &text, 0) == CURLUE_OK)
        target = QString::fromUtf8(text);
    curl_free(text);
    curl_url_cleanup(resolved);
    return target;
}

void Transfer::follow(const QString& next)
{
    url = next;
    url_bytes = url.toUtf8();
    set(CURLOPT_URL, url_bytes.constData());
    start_again();
}

QString Transfer::host() const
{
    return QUrl(url).host();
}

void Transfer::start_again()
{
    error_text[0] = '\0';
    heard.start_again();
}

template <typename Value> void Transfer::set(CURLoption option, Value value)
{
    if (refused)
        return;
    if (const CURLcode code = curl_easy_setopt(easy, option, value); code != CURLE_OK)
        refused = Failure{QStringLiteral("this libcurl refuses setting %1 (%2)")
                              .arg(static_cast<int>(option))
                              .arg(QString::fromUtf8(curl_easy_strerror(code)))};
}

void Transfer::configure(const TransferSettings& setup)
{
    if (!easy) {
        refused = Failure{QStringLiteral("libcurl could not start a transfer")};
        return;
    }
    url_bytes = url.toUtf8();
    set(CURLOPT_URL, url_bytes.constData());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
    // The text forms from libcurl 7.85 on, in the headers and at run time (a
    // program built with new headers may meet an older system libcurl).
    bool protocols_set = false;
#if LIBCURL_VERSION_NUM >= 0x075500
    if (curl_version_info(CURLVERSION_NOW)->version_num >= 0x075500) {
        set(CURLOPT_PROTOCOLS_STR, "https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
        protocols_set = true;
    }
#endif
    if (!protocols_set) {
        set(CURLOPT_PROTOCOLS, long{CURLPROTO_HTTPS});
        set(CURLOPT_REDIR_PROTOCOLS, long{CURLPROTO_HTTPS});
    }
    // Redirects are followed by ContentClient, which asks the system for each
    // hop's own route; curl would take the first hop's route for all of them.
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (revocation_checked_best_effort())
        set(CURLOPT_SSL_OPTIONS, long{CURLSSLOPT_REVOKE_BEST_EFFORT});
    if (!setup.trusted_authorities.isEmpty()) {
        ca_file = setup.trusted_authorities.toUtf8();
        set(CURLOPT_CAINFO, ca_file.constData());
    }
    set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(setup.limits.connect_timeout.count()));
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(setup.limits.stall_time.count()));
    set(CURLOPT_HTTPHEADER, header_list);
    // Answer decodes the body itself: curl's decoder takes a stream cut short
    // for a whole one.
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    // Ending a transfer whose threaded name lookup still runs would join the
    // lookup thread, freezing the window for as long as the lookup takes. From
    // libcurl 7.87 on (asked of the running one, which may be older than the
    // headers) curl leaves that thread to end alone. A libcurl that refuses the
    // option is no reason to fail the transfer, so it is not set through set().
#if LIBCURL_VERSION_NUM >= 0x075700
    if (curl_version_info(CURLVERSION_NOW)->version_num >= 0x075700)
        quick_exit_set = curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
#endif
    set(CURLOPT_BUFFERSIZE, receive_buffer_size);
    set(CURLOPT_ERRORBUFFER, error_text);
    set(CURLOPT_HEADERFUNCTION, &Answer::on_header);
    set(CURLOPT_HEADERDATA, &heard);
    set(CURLOPT_WRITEFUNCTION, &Answer::on_body);
    set(CURLOPT_WRITEDATA, &heard);
    set(CURLOPT_XFERINFOFUNCTION, &Answer::on_progress);
    set(CURLOPT_XFERINFODATA, &heard);
    set(CURLOPT_NOPROGRESS, 0L);
}
