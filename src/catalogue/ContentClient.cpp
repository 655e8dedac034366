#include "catalogue/ContentClient.h"

#include "catalogue/HttpResponse.h"
#include "catalogue/LocalWait.h"

#include <QSaveFile>
#include <QSslSocket>
#include <QTimer>

namespace {

constexpr int default_https_port = 443;
constexpr int redirect_limit = 20;
constexpr qsizetype read_size = 1024 * 1024;

QByteArray request_for(const QUrl& url, const RequestHeaders& headers)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']'; // an IPv6 address
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());

    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // One request per connection: the answer's end is never in doubt.
    request += "Connection: close\r\n\r\n";
    return request;
}

bool is_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// An error status is told by its number and reason phrase ("404 Not Found").
QString describe_status(const HttpResponse& answer)
{
    const QString number = QString::number(answer.status());
    return answer.reason().isEmpty() ? number : number + u' ' + answer.reason();
}

QString seconds_text(std::chrono::milliseconds duration)
{
    return QString::number(static_cast<double>(duration.count()) / 1000.0);
}

} // namespace

ContentClient::ContentClient(std::chrono::milliseconds idle_limit)
    : idle_limit(idle_limit), buffer(read_size, Qt::Uninitialized)
{
}

QString ContentClient::run(const QUrl& url, const RequestHeaders& headers, const BodySink& on_body)
{
    QUrl next = url;
    for (int redirects = 0;; ++redirects) {
        // Checked for every address, so a redirect to anything but https: stops here.
        if (!next.isValid())
            return QStringLiteral("not a valid address: ") + next.errorString();
        if (next.scheme() != QLatin1String("https") || next.host().isEmpty())
            return QStringLiteral("only https: addresses are fetched, not ") +
                   next.toDisplayString();
        Exchange result = exchange(next, headers, on_body);
        if (!result.redirect)
            return result.error;
        if (redirects == redirect_limit)
            return QStringLiteral("more than %1 redirects").arg(redirect_limit);
        next = *result.redirect;
    }
}

ContentClient::Exchange ContentClient::exchange(const QUrl& url, const RequestHeaders& headers,
                                                const BodySink& on_body)
{
    Exchange result;
    HttpResponse answer;
    LocalWait wait;
    bool ended = false;
    QTimer idle;
    // Last, so that it goes first: nothing it might still signal is gone before it.
    QSslSocket socket;
    const auto end = [&](const QString& error) {
        if (ended)
            return;
        ended = true;
        result.error = error;
        idle.stop();
        socket.abort();
        wait.finish();
    };
    // Acts on the head once it has arrived: a redirect or an error status ends
    // the exchange there, and only a success answer's body is read.
    const auto act_on_head = [&] {
        const int status = answer.status();
        if (is_redirect(status)) {
            if (const auto location = answer.field("Location")) {
                result.redirect = url.resolved(QUrl(QString::fromUtf8(*location)));
                end(QString());
                return;
            }
        }
        if (status < 200 || status > 299)
            end(describe_status(answer));
    };
    // Hands everything that has arrived to the answer, and its body to `on_body`.
    const auto take_arrived = [&] {
        while (!ended) {
            const qint64 got = socket.read(buffer.data(), buffer.size());
            if (got <= 0)
                return;
            QByteArrayView arrived(buffer.constData(), static_cast<qsizetype>(got));
            while (!ended && !arrived.isEmpty()) {
                const bool head_before = answer.state() == HttpResponse::State::Head;
                const HttpResponse::Piece piece = answer.read(arrived);
                arrived = arrived.sliced(piece.used);
                if (answer.state() == HttpResponse::State::Failed) {
                    end(answer.error());
                    return;
                }
                if (head_before && answer.state() != HttpResponse::State::Head)
                    act_on_head();
                if (!ended && !piece.body.isEmpty())
                    if (const QString error = on_body(piece.body); !error.isEmpty())
                        end(error);
                if (answer.state() == HttpResponse::State::Done)
                    end(on_body({}));
            }
        }
    };

    idle.setSingleShot(true);
    idle.setInterval(idle_limit);
    QObject::connect(&idle, &QTimer::timeout, [&] {
        end(QStringLiteral("no answer for ") + seconds_text(idle_limit) +
            QStringLiteral(" seconds"));
    });
    QObject::connect(&socket, &QSslSocket::encrypted, [&] {
        idle.start();
        socket.write(request_for(url, headers));
    });
    QObject::connect(&socket, &QIODevice::readyRead, [&] {
        idle.start();
        take_arrived();
    });
    QObject::connect(&socket, &QAbstractSocket::disconnected, [&] {
        take_arrived();
        if (!ended)
            end(answer.close() ? on_body({}) : answer.error());
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred,
                     [&](QAbstractSocket::SocketError error) {
                         // The end of the connection can end an answer: see disconnected.
                         if (error != QAbstractSocket::RemoteHostClosedError)
                             end(socket.errorString());
                     });

    // The certificate is verified against the host name; any fault ends the
    // handshake with an error.
    socket.connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(default_https_port)));
    idle.start();
    if (!wait.run())
        end(QStringLiteral("the program is closing"));
    return result;
}

ContentClient::Answer ContentClient::fetch(const QUrl& url, const RequestHeaders& headers,
                                           qint64 size_limit)
{
    QByteArray body;
    const QString error = run(url, headers, [&](QByteArrayView piece) {
        if (body.size() + piece.size() > size_limit)
            return QStringLiteral("the answer is larger than ") + QString::number(size_limit) +
                   QStringLiteral(" bytes");
        body.append(piece);
        return QString();
    });
    if (!error.isEmpty())
        return Answer{std::nullopt, error};
    return Answer{body, QString()};
}

QString ContentClient::download(const QUrl& url, const RequestHeaders& headers,
                                const QString& target, const QString& target_error)
{
    QSaveFile file(target);
    // The file is created only once a success answer has begun to arrive.
    const QString error = run(url, headers, [&](QByteArrayView piece) {
        if (!target_error.isEmpty())
            return target_error;
        if (!file.isOpen() && !file.open(QIODevice::WriteOnly))
            return file.errorString();
        if (file.write(piece.data(), piece.size()) != piece.size())
            return file.errorString();
        return QString();
    });
    if (!error.isEmpty()) {
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}
