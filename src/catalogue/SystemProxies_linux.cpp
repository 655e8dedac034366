#include "catalogue/ProxyLookup.h"

#include <QNetworkProxyFactory>

// Qt's Linux lookup (the https_proxy variable, or libproxy) puts a direct
// connection after every proxy it finds, whatever the settings say: an office
// whose proxy cannot be reached would see its traffic leave around it. A
// direct route that follows a proxy is Qt's, not the system's, and is dropped;
// a direct route alone (no proxy set) stays.
QList<QNetworkProxy> system_proxies_for(const QUrl& url)
{
    QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    QList<QNetworkProxy> answer;
    bool after_a_proxy = false;
    for (const QNetworkProxy& proxy : std::as_const(proxies)) {
        if (proxy.type() == QNetworkProxy::NoProxy && after_a_proxy)
            continue;
        after_a_proxy = after_a_proxy || proxy.type() != QNetworkProxy::NoProxy;
        answer.append(proxy);
    }
    return answer;
}
