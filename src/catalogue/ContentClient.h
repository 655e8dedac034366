#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QNetworkReply;
class QUrl;

using RequestHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The program's HTTPS client. Each call sends one GET and waits for its end
// (see LocalWait). Only https: is fetched, redirects only to https:, server
// certificates are always verified, and a transfer that receives nothing for
// `idle_limit` fails.
class ContentClient {
public:
    explicit ContentClient(std::chrono::milliseconds idle_limit);

    struct Answer {
        std::optional<QByteArray> body; // absent after a failure
        QString error;                  // the failure's description
    };

    // The whole body of a success answer, up to `size_limit` bytes.
    Answer fetch(const QUrl& url, const RequestHeaders& headers, qint64 size_limit);

    // Streams the body of a success answer into `target`, which is replaced only
    // once the whole body has arrived; a failure leaves nothing behind. An empty
    // error means success. `target_error`, when not empty, is the failure the
    // target reports once the answer is a success (it cannot be created).
    QString download(const QUrl& url, const RequestHeaders& headers, const QString& target,
                     const QString& target_error);

private:
    // Sends the request and waits for its end. `on_data` takes each piece of a
    // success answer's body and returns an error text to stop the transfer.
    QString run(const QUrl& url, const RequestHeaders& headers,
                const std::function<QString(QNetworkReply&)>& on_data);

    QNetworkAccessManager manager;
    std::chrono::milliseconds idle_limit;
};
