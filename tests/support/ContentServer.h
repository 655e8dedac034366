#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QString>

#include <optional>
#include <utility>

// The tests' side of the content server process (tests/catalogue/content_server.py),
// which a CTest fixture starts. Each instance owns a fresh folder on that server,
// so that tests running side by side never see each other's answers: origin()
// is what App takes as its content server's origin.
class ContentServer {
public:
    ContentServer();
    // Waits until the thread of its network manager has ended (see ThreadCount).
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    struct Answer {
        Answer(int answer_status, QByteArray answer_body,
               QString answer_mode = QStringLiteral("normal"))
            : status(answer_status), body(std::move(answer_body)), mode(std::move(answer_mode))
        {
        }
        // A redirect to `location`.
        static Answer redirect(int status, const QString& location)
        {
            Answer answer(status, {});
            answer.headers.insert(QStringLiteral("Location"), location);
            return answer;
        }

        int status;
        QByteArray body;
        // "normal"; "cut": body cut short; "silence": no answer; "chunked";
        // "close": no length, the body ends with the connection; "trickle": the
        // body in eight pieces, 0.4 s apart
        QString mode;
        QString reason; // the status's usual phrase when empty
        QMap<QString, QString> headers;
    };

    QString origin() const { return https_origin + folder; }
    QString untrusted_origin() const { return untrusted + folder; }
    QString plain_http_origin() const { return http + folder; }

    // Serves `answer` at `path` (below origin()) from now on.
    void serve(const QString& path, const Answer& answer);
    void serve(const QString& path, const QByteArray& body) { serve(path, Answer(200, body)); }

    struct Request {
        QString path; // below origin()
        QList<std::pair<QString, QString>> headers;
        QString header(const QString& name) const;
    };
    // What the server received in this instance's folder, oldest first.
    QList<Request> requests();

    // Whether the fixture's server is there at all.
    bool ready() const { return !https_origin.isEmpty(); }

private:
    QByteArray call(const QString& path, const QByteArray& post_body = QByteArray());

    QString https_origin;
    QString untrusted;
    QString http;
    QString folder;
    int threads_at_start;
    std::optional<QNetworkAccessManager> control;
};
