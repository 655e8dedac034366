#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

using RequestHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The program's HTTPS client: HTTP/1.1 over a QSslSocket on the GUI thread, one
// connection per request. Each call sends one GET and waits for its end (see
// LocalWait). Only https: is fetched, redirects only to https:, server
// certificates are always verified, and a transfer that receives nothing for
// `idle_limit` fails.
//
// The whole exchange runs in the thread that asks for it. Qt's
// QNetworkAccessManager works in a thread of its own and hands the GUI thread
// every TLS record with two thread wake-ups, which left large downloads at less
// than half the speed of a single-threaded client.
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

    // Takes each piece of a success answer's body, then an empty piece at its
    // end; returns an error text to stop the transfer.
    using BodySink = std::function<QString(QByteArrayView)>;

private:
    struct Exchange {
        QString error;                // empty on success
        std::optional<QUrl> redirect; // where to ask next
    };

    // Follows redirects from `url` to the final answer.
    QString run(const QUrl& url, const RequestHeaders& headers, const BodySink& on_body);
    // One request on one connection.
    Exchange exchange(const QUrl& url, const RequestHeaders& headers, const BodySink& on_body);

    std::chrono::milliseconds idle_limit;
    QByteArray buffer; // reused for every read from the connection
};
