#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// One way to the server, as curl takes it: a proxy address ("http://host:port",
// "socks5h://host:port") with its login, or an empty address for a direct
// connection.
struct ProxyRoute {
    QByteArray address;
    QByteArray user;
    QByteArray password;
    bool operator==(const ProxyRoute&) const = default;
};

// What the system's settings say of the proxies for an address, as Qt reads
// them: PAC scripts and automatic detection on Windows and macOS, the
// https_proxy variable on Linux, where the direct connection that Qt adds after
// each proxy is left out (SystemProxies_linux.cpp). Tests give a list of their
// own.
using SystemProxyQuery = std::function<QList<QNetworkProxy>(const QUrl&)>;
QList<QNetworkProxy> system_proxies_for(const QUrl& url);

// Why the proxy the system sets for `url` cannot be used, where Qt's lookup
// would drop it unsaid and leave a direct connection (Linux: a proxy variable
// of a kind Qt does not read, such as https://); none elsewhere, and where the
// setting can be used or does not apply to `url`.
std::optional<QString> unusable_system_proxy_for(const QUrl& url);

// The routes to try for `url`, in the order the system gives them (a PAC answer
// can list several proxies and DIRECT); a direct connection when it gives
// none. The system is asked for every request, since a PAC script answers per
// address.
//
// Qt's lookup cannot be bounded or cancelled (automatic detection can take
// seconds on Windows, a PAC script runs without limit on macOS), so it runs on
// one lookup thread of its own while the caller waits in an OperationWait that a
// close request ends; no value then. One lookup runs at a time: a stuck one is
// waited for rather than joined by another, and the program's exit does not
// wait for it (proxy_lookup_still_running()).
std::optional<QList<ProxyRoute>> proxy_routes_for(const QString& url,
                                                  const SystemProxyQuery& query);

// Whether a lookup is still running, so that the program's exit should not
// wait for it.
bool proxy_lookup_still_running();
