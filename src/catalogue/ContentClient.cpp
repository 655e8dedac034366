#include "catalogue/ContentClient.h"

#include "app/shared/OperationWait.h"
#include "catalogue/ProxyLookup.h"
#include "catalogue/TlsPolicy.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

// The bitmask protocol options are kept for a libcurl older than 7.85, which
// lacks the text forms; newer headers mark them deprecated.
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

constexpr long max_redirects = 20;
// Large reads keep a download's cost per byte low: fewer callbacks and writes.
constexpr long receive_buffer_size = 128 * 1024;
// Four updates a second read as smooth progress; each costs a repaint that a
// download at disk speed would feel at ten.
constexpr qint64 progress_interval_ms = 250;

void initialise_curl_once()
{
    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    Q_UNUSED(initialised);
}

// Text that a server chose (a reason phrase, or curl's words around what a
// server sent), cut to 200 characters, so that no answer can fill a terminal.
QString server_text(QString text)
{
    constexpr qsizetype longest = 200;
    if (text.size() <= longest)
        return text;
    text.truncate(longest);
    if (text.back().isHighSurrogate())
        text.chop(1);
    return text + u'\u2026';
}

bool is_ascii_digits(const QByteArray& text)
{
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// A byte count as the program words its limits: "1 MiB", "2 GiB", "512 bytes".
QString describe_size(qint64 bytes)
{
    if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
        return QString::number(bytes >> 30) + QStringLiteral(" GiB");
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QString::number(bytes >> 20) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace

// libcurl's multi handle, its sockets watched by the GUI thread's event loop and
// its time-outs kept by one timer.
class ContentClient::Driver {
public:
    Driver() : multi(curl_multi_init())
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
        // Without its socket and timer callbacks no transfer would ever move.
        ready = multi != nullptr &&
                curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Driver::on_socket) == CURLM_OK &&
                curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this) == CURLM_OK &&
                curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Driver::on_timer) == CURLM_OK &&
                curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this) == CURLM_OK;
    }

    ~Driver()
    {
        // A transfer left to the system at the program's end (see perform())
        // may still be held by a lookup thread: cleaning up would wait for it.
        if (abandoned)
            return;
        // curl lets go of its cached connections here, outside any signal.
        ending = true;
        curl_multi_cleanup(multi);
        sockets.clear();
    }

    // Runs one transfer to its end and gives curl's result; no result when the
    // program began to close first. Each transfer's end is its own: a message
    // about another one is kept for it.
    std::optional<CURLcode> perform(CURL* easy, bool quick_exit)
    {
        if (OperationWait::closing())
            return std::nullopt;
        if (!ready)
            return CURLE_FAILED_INIT;
        if (const CURLMcode added = curl_multi_add_handle(multi, easy); added != CURLM_OK)
            return CURLE_FAILED_INIT;
        OperationWait local;
        waits[easy] = &local;
        const bool ended = local.run() || results.count(easy) > 0;
        waits.erase(easy);
        const auto result = results.find(easy);
        std::optional<CURLcode> code;
        if (result != results.end()) {
            code = result->second;
            results.erase(result);
        }
        if (!ended && !quick_exit) {
            // The program is closing and this libcurl would join a lookup
            // thread that may run for many seconds: the process is ending, so
            // the handle is left to the system instead.
            abandoned = true;
            return std::nullopt;
        }
        curl_multi_remove_handle(multi, easy);
        if (!ended)
            return std::nullopt;
        return code;
    }

    // Whether a transfer was left to the system: its easy handle must not be
    // cleaned up either.
    bool has_abandoned() const { return abandoned; }

private:
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static int on_socket(CURL*, curl_socket_t descriptor, int what, void* self, void*)
    {
        static_cast<Driver*>(self)->watch(descriptor, what);
        return 0;
    }

    static int on_timer(CURLM*, long timeout_ms, void* self)
    {
        QTimer& driver_timer = static_cast<Driver*>(self)->timer;
        if (timeout_ms < 0)
            driver_timer.stop();
        else
            driver_timer.start(static_cast<int>(qMin<long>(timeout_ms, 24L * 3600 * 1000)));
        return 0;
    }

    void watch(curl_socket_t descriptor, int what)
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

    void enable(std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t descriptor,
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

    void act(curl_socket_t descriptor, int events)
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

// One request: its curl handle, its settings, and what its answer has shown so far.
class ContentClient::Transfer {
public:
    Transfer(const QString& address, const RequestHeaders& headers, qint64 largest_body,
             const TransferSettings& setup)
        : easy(curl_easy_init()), url(address), size_limit(largest_body)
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
        error_text[0] = '\0';
        configure(setup);
    }

    ~Transfer()
    {
        curl_easy_cleanup(easy);
        curl_slist_free_all(header_list);
    }

    // Whether curl leaves a lookup thread to run out alone when the transfer
    // ends early, rather than waiting for it.
    bool quick_exit() const { return quick_exit_set; }
    // Leaves the handle to the system: the program is ending and cleaning it up
    // would wait for its lookup.
    void abandon() { easy = nullptr; }

    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* handle() const { return easy; }
    // The first setting this libcurl refused, if any: the transfer must not run
    // without it.
    const std::optional<Failure>& setup_failure() const { return refused; }

    // Takes the body of a success answer, piece by piece.
    std::function<Outcome<>(QByteArrayView)> body_sink;
    std::function<void(TransferProgress)> progress;

    // The transfer's outcome from curl's result.
    Outcome<> outcome(std::optional<CURLcode> code) const
    {
        if (!code)
            return Failure{QStringLiteral("the program is closing")};
        if (stopped)
            return *stopped;
        if (*code != CURLE_OK)
            return Failure{error_text[0] != '\0'
                               ? server_text(QString::fromUtf8(error_text).trimmed())
                               : QString::fromUtf8(curl_easy_strerror(*code))};
        if (!success_status())
            return Failure{status_text()};
        return {};
    }

    // A download counts only as a whole file: the final answer "200 OK" (no
    // other success status carries the whole file to a request without a
    // range), a body that is not empty, and as many bytes as every
    // Content-Length value of the final answer says. A chunked body's length
    // headers mean nothing (RFC 9112, 6.3). curl alone cannot tell disagreeing
    // lengths apart: it keeps one of them.
    Outcome<> whole_file() const
    {
        if (status_code() != 200)
            return not_the_whole_file();
        if (received == 0)
            return Failure{QStringLiteral("the server sent an empty file")};
        if (chunked)
            return {};
        if (invalid_length)
            return Failure{QStringLiteral("the server announced a length that is not a number")};
        for (const qint64 length : announced_lengths) {
            if (length != announced_lengths.first())
                return Failure{QStringLiteral("the server announced disagreeing lengths")};
        }
        if (!announced_lengths.isEmpty() && announced_lengths.first() != received)
            return Failure{QStringLiteral("the server announced %1 bytes and sent %2")
                               .arg(announced_lengths.first())
                               .arg(received)};
        return {};
    }

    qint64 received_bytes() const { return received; }

    const QString& address() const { return url; }

    // Goes to the server by `way`: a proxy, or directly (an empty address, so
    // that curl reads no proxy variables of its own). Office proxies ask for a
    // login by NTLM or Negotiate as often as by Basic: curl picks what the proxy
    // offers, and where it has SSPI (Windows) and no login is given, it uses the
    // account the user is logged in with.
    void use_route(const ProxyRoute& way)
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

    // Whether the transfer never reached the proxy it was sent to, so that the
    // next route may be tried.
    bool missed_its_proxy(std::optional<CURLcode> code) const
    {
        if (!code || route.address.isEmpty())
            return false;
        if (*code == CURLE_COULDNT_CONNECT || *code == CURLE_COULDNT_RESOLVE_PROXY)
            return true;
        // A proxy whose host drops the connection attempt is as unreachable as
        // one that refuses it: the connect limit ran out before any connection.
        curl_off_t connected_after = 0;
        return *code == CURLE_OPERATION_TIMEDOUT &&
               curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected_after) == CURLE_OK &&
               connected_after == 0;
    }

    // Clears what an attempt that never reached its proxy left, for the next.
    void start_again()
    {
        error_text[0] = '\0';
        stopped.reset();
        status_line.clear();
        announced_lengths.clear();
        invalid_length = false;
        chunked = false;
        body_started = false;
        received = 0;
    }

    // Set for downloads, which must be whole files (see whole_file()).
    bool whole_file_wanted = false;

private:
    template <typename Value> void set(CURLoption option, Value value)
    {
        if (refused)
            return;
        if (const CURLcode code = curl_easy_setopt(easy, option, value); code != CURLE_OK)
            refused = Failure{QStringLiteral("this libcurl refuses setting %1 (%2)")
                                  .arg(static_cast<int>(option))
                                  .arg(QString::fromUtf8(curl_easy_strerror(code)))};
    }

    void configure(const TransferSettings& setup)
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
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, max_redirects);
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
        set(CURLOPT_NOSIGNAL, 1L);
        // Ending a transfer whose threaded name lookup still runs would join the
        // lookup thread, freezing the window for as long as the lookup takes.
        // From libcurl 7.87 on (asked of the running one, which may be older than
        // the headers) curl leaves that thread to end alone. A libcurl that
        // refuses the option is no reason to fail the transfer, so it is not set
        // through set().
#if LIBCURL_VERSION_NUM >= 0x075700
        if (curl_version_info(CURLVERSION_NOW)->version_num >= 0x075700)
            quick_exit_set = curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
#endif
        set(CURLOPT_BUFFERSIZE, receive_buffer_size);
        set(CURLOPT_ERRORBUFFER, error_text);
        set(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
        set(CURLOPT_WRITEDATA, this);
        set(CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
        set(CURLOPT_XFERINFODATA, this);
        set(CURLOPT_NOPROGRESS, 0L);
    }

    long status_code() const
    {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    bool success_status() const
    {
        const long code = status_code();
        return code >= 200 && code <= 299;
    }

    Failure not_the_whole_file() const
    {
        return Failure{QStringLiteral("the server answered \"") + status_text() +
                       QStringLiteral("\", not the whole file")};
    }

    // "404 Not Found": the final status line without its protocol version.
    QString status_text() const
    {
        const qsizetype space = status_line.indexOf(' ');
        if (space < 0)
            return QStringLiteral("the server answered with status %1").arg(status_code());
        return server_text(QString::fromUtf8(status_line.mid(space + 1)));
    }

    Failure too_large() const
    {
        return Failure{QStringLiteral("the answer is larger than ") + describe_size(size_limit)};
    }

    static size_t on_header(char* data, size_t, size_t size, void* self)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        const QByteArray line(data, static_cast<qsizetype>(size));
        // Interim answers, a proxy's and redirects come first; the last is final,
        // and only its headers count.
        if (line.startsWith("HTTP/")) {
            transfer.status_line = line.trimmed();
            transfer.announced_lengths.clear();
            transfer.invalid_length = false;
            transfer.chunked = false;
            return size;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return size;
        const QByteArray name = line.first(colon).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "content-length") {
            // Repeated headers and comma lists both count, value by value.
            for (const QByteArray& part : value.split(',')) {
                const QByteArray digits = part.trimmed();
                bool number = is_ascii_digits(digits);
                const qint64 length = number ? digits.toLongLong(&number) : 0;
                if (number)
                    transfer.announced_lengths.append(length);
                else
                    transfer.invalid_length = true;
            }
        } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            transfer.chunked = true;
        }
        return size;
    }

    static size_t on_body(char* data, size_t, size_t size, void* self)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        if (!transfer.body_started) {
            if (!transfer.success_status()) {
                transfer.stopped = Failure{transfer.status_text()};
                return 0;
            }
            if (transfer.whole_file_wanted && transfer.status_code() != 200) {
                transfer.stopped = transfer.not_the_whole_file();
                return 0;
            }
            // An announced size over the limit ends the transfer before anything
            // is kept. (curl's own size limit would also judge the redirects and
            // error answers whose bodies it never hands over.)
            curl_off_t announced = -1;
            curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            if (announced > transfer.size_limit) {
                transfer.stopped = transfer.too_large();
                return 0;
            }
            transfer.body_started = true;
        }
        transfer.received += static_cast<qint64>(size);
        // A body that keeps coming past the limit is stopped here.
        if (transfer.received > transfer.size_limit) {
            transfer.stopped = transfer.too_large();
            return 0;
        }
        if (transfer.body_sink) {
            const Outcome<> taken =
                transfer.body_sink(QByteArrayView(data, static_cast<qsizetype>(size)));
            if (!taken) {
                transfer.stopped = Failure{taken.reason()};
                return 0;
            }
        }
        return size;
    }

    static int on_progress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        if (!transfer.progress || !transfer.body_started)
            return 0;
        const bool complete = total > 0 && now >= total;
        if (!complete && transfer.since_progress.isValid() &&
            transfer.since_progress.elapsed() < progress_interval_ms)
            return 0;
        transfer.since_progress.start();
        transfer.progress(TransferProgress{now, total});
        return 0;
    }

    CURL* easy;
    QString url;
    QByteArray url_bytes;
    QByteArray ca_file;
    ProxyRoute route;
    curl_slist* header_list = nullptr;
    qint64 size_limit;
    char error_text[CURL_ERROR_SIZE];
    std::optional<Failure> refused;
    std::optional<Failure> stopped;
    QByteArray status_line;
    QList<qint64> announced_lengths;
    bool invalid_length = false;
    bool chunked = false;
    bool body_started = false;
    bool quick_exit_set = false;
    qint64 received = 0;
    QElapsedTimer since_progress;
};

void ContentClient::start_up_before_threads()
{
#ifdef CURL_VERSION_THREADSAFE
    if (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_THREADSAFE)
        return;
#endif
    initialise_curl_once();
}

ContentClient::ContentClient(TransferSettings given) : settings(std::move(given))
{
    initialise_curl_once();
    driver = std::make_unique<Driver>();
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
            driver->perform(transfer.handle(), transfer.quick_exit());
        if (driver->has_abandoned())
            transfer.abandon();
        if (next + 1 < routes->size() && transfer.missed_its_proxy(code)) {
            transfer.start_again();
            continue;
        }
        return transfer.outcome(code);
    }
}

Outcome<QByteArray> ContentClient::fetch(const QString& url, const RequestHeaders& headers)
{
    Transfer transfer(url, headers, settings.limits.manifest_size, settings);
    QByteArray body;
    transfer.body_sink = [&body](QByteArrayView piece) -> Outcome<> {
        body.append(piece);
        return {};
    };
    if (Outcome<> ran = run(transfer); !ran)
        return Failure{ran.reason()};
    return body;
}

Outcome<> ContentClient::download(const QString& url, const RequestHeaders& headers,
                                  DownloadTarget& target,
                                  const std::function<void(TransferProgress)>& progress)
{
    Transfer transfer(url, headers, settings.limits.download_size, settings);
    transfer.whole_file_wanted = true;
    bool opened = false;
    transfer.body_sink = [&target, &opened](QByteArrayView piece) -> Outcome<> {
        if (!opened) {
            if (Outcome<> ready = target.open(); !ready)
                return ready;
            opened = true;
        }
        return target.write(piece);
    };
    transfer.progress = progress;
    if (Outcome<> ran = run(transfer); !ran)
        return ran;
    if (Outcome<> whole = transfer.whole_file(); !whole)
        return whole;
    return target.commit(transfer.received_bytes());
}
