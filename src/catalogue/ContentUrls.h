#pragma once

#include <QByteArray>
#include <QString>

// Every request the program sends, manifest or download, carries this User-Agent.
inline const QByteArray browser_user_agent =
    QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
                      "like Gecko) Chrome/58.0.3029.110 Safari/537.36");

// The content server's four addresses, from its origin (scheme and host).
struct ContentUrls {
    QString profiles_url;
    QString profiles_manifest_url;
    QString icons_url;
    QString icons_manifest_url;
};

ContentUrls content_urls_for(const QString& origin);

// The origin this copy of the program was built for.
QString built_in_content_origin();
