#include "catalogue/ProxyLookup.h"

#include <QNetworkProxyFactory>
#include <QStringList>

namespace {

// The proxy variable that applies to an https address, in the order curl and
// libproxy read them.
std::optional<std::pair<QString, const char*>> proxy_variable()
{
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return std::pair{value, name};
    }
    return std::nullopt;
}

// Whether no_proxy names `host`: "*", the host itself, or a domain it lies in,
// with or without a leading dot; a port after an entry is not looked at.
bool bypassed(const QString& host)
{
    QString list = qEnvironmentVariable("no_proxy");
    if (list.isEmpty())
        list = qEnvironmentVariable("NO_PROXY");
    const QString name = host.toLower();
    for (QString entry : list.split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == u'*')
            return true;
        if (!entry.startsWith(u'[') && entry.count(u':') == 1)
            entry = entry.section(u':', 0, 0);
        entry.remove(u'[').remove(u']');
        if (entry.startsWith(u'.'))
            entry.remove(0, 1);
        if (!entry.isEmpty() && (name == entry || name.endsWith(u'.' + entry)))
            return true;
    }
    return false;
}

} // namespace

// Qt reads a proxy variable only as http://, socks5:// or socks5h:// (no scheme
// meaning http), or through libproxy as a PAC script's address; any other it
// drops, and its answer is then the direct connection that "no proxy" gives
// too. A proxy the office set is never gone around: such a setting is refused,
// naming it.
std::optional<QString> unusable_system_proxy_for(const QUrl& url)
{
    const std::optional<std::pair<QString, const char*>> variable = proxy_variable();
    if (!variable || bypassed(url.host()))
        return std::nullopt;
    const QString& value = variable->first;
    const qsizetype scheme_end = value.indexOf(QStringLiteral("://"));
    const QString scheme = scheme_end < 0 ? QString() : value.first(scheme_end).toLower();
    // libproxy runs a PAC script named by "pac+" itself, and Qt reads its answer.
    if (scheme.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("socks5") ||
        scheme == QLatin1String("socks5h") || scheme.startsWith(QLatin1String("pac+")) ||
        scheme == QLatin1String("wpad") || scheme == QLatin1String("direct"))
        return std::nullopt;
    return QStringLiteral("the proxy ") + value + QStringLiteral(" set in ") +
           QString::fromLatin1(variable->second) +
           QStringLiteral(" is of a kind this program cannot use (") + scheme + u')';
}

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
