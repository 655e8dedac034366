#include "catalogue/ContentClient.h"

#include "catalogue/LocalWait.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include <functional>
#include <vector>

namespace {

bool is_success(const QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
}

// An error status is told by its number and reason phrase ("404 Not Found").
QString describe_failure(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !is_success(reply) &&
        (reply.error() == QNetworkReply::NoError || status.toInt() >= 400))
        return QString::number(status.toInt()) + u' ' +
               reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    return reply.errorString();
}

constexpr qint64 read_buffer_size = 4 * 1024 * 1024;

QString seconds_text(std::chrono::milliseconds duration)
{
    return QString::number(static_cast<double>(duration.count()) / 1000.0);
}

} // namespace

ContentClient::ContentClient(std::chrono::milliseconds idle_limit) : idle_limit(idle_limit)
{
    // Starting from https, this follows redirects to https only.
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    manager.setAutoDeleteReplies(false);
}

QString ContentClient::run(const QUrl& url, const RequestHeaders& headers,
                           const std::function<QString(QNetworkReply&)>& on_data)
{
    if (!url.isValid())
        return QStringLiteral("not a valid address: ") + url.errorString();
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QStringLiteral("only https: addresses are fetched, not ") + url.toDisplayString();

    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    LocalWait wait;
    QNetworkReply* reply = manager.get(request);
    // Qt stops reading from the network while this much waits unread, so that
    // memory stays flat however large the answer.
    reply->setReadBufferSize(read_buffer_size);
    QString stopped_because;
    const auto stop = [&](const QString& reason) {
        stopped_because = reason;
        reply->abort();
    };

    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(idle_limit);
    QObject::connect(&idle, &QTimer::timeout, reply, [&] {
        stop(QStringLiteral("no answer for ") + seconds_text(idle_limit) +
             QStringLiteral(" seconds"));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &idle, qOverload<>(&QTimer::start));
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        idle.start();
        if (stopped_because.isEmpty() && is_success(*reply))
            if (const QString error = on_data(*reply); !error.isEmpty())
                stop(error);
    });
    QObject::connect(reply, &QNetworkReply::redirected, &idle, qOverload<>(&QTimer::start));
    QObject::connect(reply, &QNetworkReply::finished, reply, [&wait] { wait.finish(); });
    idle.start();

    if (!wait.run())
        stop(QStringLiteral("the program is closing"));

    QString error = stopped_because;
    if (error.isEmpty() && (reply->error() != QNetworkReply::NoError || !is_success(*reply)))
        error = describe_failure(*reply);
    // Takes what is left of the body; called even when nothing is, since an empty
    // body never raises readyRead.
    if (error.isEmpty())
        error = on_data(*reply);
    reply->disconnect();
    reply->deleteLater();
    return error;
}

ContentClient::Answer ContentClient::fetch(const QUrl& url, const RequestHeaders& headers,
                                           qint64 size_limit)
{
    QByteArray body;
    const QString error = run(url, headers, [&](QNetworkReply& reply) {
        if (body.size() + reply.bytesAvailable() > size_limit)
            return QStringLiteral("the answer is larger than ") + QString::number(size_limit) +
                   QStringLiteral(" bytes");
        body += reply.readAll();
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
    std::vector<char> piece(1024 * 1024);
    // The file is created only once a success answer has begun to arrive.
    const QString error = run(url, headers, [&](QNetworkReply& reply) {
        if (!target_error.isEmpty())
            return target_error;
        if (!file.isOpen() && !file.open(QIODevice::WriteOnly))
            return file.errorString();
        for (qint64 got; (got = reply.read(piece.data(), static_cast<qint64>(piece.size()))) > 0;)
            if (file.write(piece.data(), got) != got)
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
