#include "catalogue/ProxyLookup.h"

#include <QNetworkProxyFactory>

// The Windows and macOS lookups give a direct connection only where the
// system's answer has one (none set, or a PAC script's "DIRECT"): their list
// stands as it is.
QList<QNetworkProxy> system_proxies_for(const QUrl& url)
{
    return QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
}

std::optional<QString> unusable_system_proxy_for(const QUrl&)
{
    return std::nullopt;
}
