#include "catalogue/ProxyLookup.h"

#include "app/shared/OperationWait.h"

#include <QCoreApplication>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What one lookup gives back, read on the GUI thread.
struct Reply {
    std::optional<QList<QNetworkProxy>> proxies;
    OperationWait* wait = nullptr;
};

struct Lookup {
    SystemProxyQuery query;
    QUrl url;
    std::shared_ptr<Reply> reply;
};

// The one thread that asks the system, one lookup after the other. It is never
// joined: the program may end while a lookup hangs.
class LookupThread {
public:
    static LookupThread& instance()
    {
        // Never destroyed: the thread may still use it while the program ends.
        static LookupThread* const thread = new LookupThread;
        return *thread;
    }

    void post(Lookup lookup)
    {
        const std::lock_guard lock(mutex);
        waiting.push_back(std::move(lookup));
        if (!started) {
            std::thread([this] { serve(); }).detach();
            started = true;
        }
        wake.notify_one();
    }

    bool busy()
    {
        const std::lock_guard lock(mutex);
        return asking || !waiting.empty();
    }

private:
    void serve()
    {
        for (;;) {
            Lookup lookup;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !waiting.empty(); });
                lookup = std::move(waiting.front());
                waiting.pop_front();
                asking = true;
            }
            QList<QNetworkProxy> proxies = lookup.query(lookup.url);
            {
                const std::lock_guard lock(mutex);
                asking = false;
            }
            if (QCoreApplication* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    application,
                    [reply = lookup.reply, proxies = std::move(proxies)] {
                        reply->proxies = proxies;
                        if (reply->wait)
                            reply->wait->finish();
                    },
                    Qt::QueuedConnection);
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Lookup> waiting;
    bool asking = false;
    bool started = false;
};

std::optional<ProxyRoute> route_of(const QNetworkProxy& proxy)
{
    QByteArray scheme;
    switch (proxy.type()) {
    case QNetworkProxy::NoProxy:
        return ProxyRoute{};
    case QNetworkProxy::HttpProxy:
        scheme = "http";
        break;
    case QNetworkProxy::Socks5Proxy:
        scheme = "socks5h";
        break;
    default:
        return std::nullopt;
    }
    // QUrl writes the host as a URL needs it: an IPv6 address in brackets.
    QUrl address;
    address.setScheme(QString::fromLatin1(scheme));
    address.setHost(proxy.hostName());
    address.setPort(proxy.port());
    return ProxyRoute{address.toEncoded(), proxy.user().toUtf8(), proxy.password().toUtf8()};
}

} // namespace

std::optional<QList<ProxyRoute>> proxy_routes_for(const QString& url, const SystemProxyQuery& query)
{
    if (OperationWait::closing())
        return std::nullopt;
    auto reply = std::make_shared<Reply>();
    LookupThread::instance().post({query, QUrl(url), reply});
    OperationWait wait;
    // The answer comes through the event loop, so not before run().
    reply->wait = &wait;
    const bool answered = wait.run();
    reply->wait = nullptr;
    if (!answered || !reply->proxies)
        return std::nullopt;

    QList<ProxyRoute> routes;
    for (const QNetworkProxy& proxy : std::as_const(*reply->proxies)) {
        const std::optional<ProxyRoute> route = route_of(proxy);
        if (route && !routes.contains(*route))
            routes.append(*route);
    }
    if (routes.isEmpty())
        routes.append(ProxyRoute{});
    return routes;
}

bool proxy_lookup_still_running()
{
    return LookupThread::instance().busy();
}
