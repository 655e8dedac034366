#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <utility>

// The tests' side of the HTTPS test server process (tests/support/content_server.py),
// which a CTest fixture starts. Each instance owns a fresh folder on that server,
// so that tests running side by side never see each other's answers: origin()
// is what App takes as its content server's origin.
class TestServer {
public:
    TestServer();

    // How the server sends an answer.
    enum class Mode {
        normal,    // with its Content-Length
        cut,       // a Content-Length of twice the body, half of that sent, then hung up
        silence,   // no answer at all
        chunked,   // chunks of up to 7 bytes, with extensions and a trailer
        close,     // no length: the body ends with the connection
        trickle,   // the body in eight pieces, 0.4 s apart
        drip,      // one byte every 2 s
        interim,   // "100 Continue" every 0.3 s and never a final answer
        endless,   // a chunked body without end
        generated, // `size` zero bytes, made on the fly
        raw,       // see raw()
    };

    struct Answer {
        Answer(int status_code, QByteArray content, Mode how = Mode::normal)
            : status(status_code), body(std::move(content)), mode(how)
        {
        }
        // `whole_answer` sent as it stands, status line, headers and body,
        // then the connection closed: for answers no ordinary server sends.
        static Answer raw(QByteArray whole_answer)
        {
            return Answer(0, std::move(whole_answer), Mode::raw);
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
        Mode mode;
        QString reason; // the status's usual phrase when empty
        QMap<QString, QString> headers;
        qint64 size = 0;           // for "generated"
        bool announce_size = true; // "generated" with a Content-Length
    };

    QString origin() const { return https_origin + folder; }
    QString untrusted_origin() const { return untrusted + folder; }
    QString plain_http_origin() const { return http + folder; }
    // An HTTP proxy that tunnels CONNECT requests and records their targets.
    QString proxy_address() const { return proxy; }
    // The same proxy, asking for a login by Basic; any login will do.
    QString login_proxy_address() const { return login_proxy; }
    // A port on 127.0.0.1 that leaves connection attempts unanswered, as a host
    // that drops them does.
    int silent_port() const { return silent; }
    // The certificate authority that signed origin()'s certificate; only tests trust it.
    QString ca_file() const { return authority; }

    // Serves `answer` at `path` (below origin()) from now on.
    void serve(const QString& path, const Answer& answer);
    void serve(const QString& path, const QByteArray& body) { serve(path, Answer(200, body)); }

    struct Request {
        QString method; // "GET", or "CONNECT" at the proxy
        QString path;   // below origin(); the target host and port for CONNECT
        QList<std::pair<QString, QString>> headers;
        QString header(const QString& name) const;
        QStringList header_names() const;
    };
    // What the server received in this instance's folder, oldest first.
    QList<Request> requests();
    // The proxy's tunnels that carried requests for this instance's folder,
    // oldest first: the proxy serves every test that runs meanwhile.
    QList<Request> proxy_requests();
    // Every "user:password" the proxies were sent by Basic, from every test that
    // ran meanwhile, oldest first: a test looks for a login of its own.
    QStringList proxy_logins();

    // Whether the fixture's server is there at all.
    bool ready() const { return !https_origin.isEmpty(); }

private:
    // `record` ("/__requests__" or "/__tunnels__") for the requests under `prefix`.
    QList<Request> received(const QString& record, const QString& prefix);
    QByteArray call(const QString& path, const QByteArray& post_body = QByteArray());

    QString https_origin;
    QString untrusted;
    QString http;
    QString proxy;
    QString login_proxy;
    int silent = 0;
    QString authority;
    QString folder;
};
