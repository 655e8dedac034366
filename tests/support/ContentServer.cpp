#include "support/ContentServer.h"

#include "support/ThreadCount.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QUuid>

namespace {

// Only this test process trusts the certificate authority made for the server.
void trust_test_authority(const QString& ca_file)
{
    static bool trusted = false;
    if (trusted)
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(ca_file);
    QSslConfiguration::setDefaultConfiguration(configuration);
    trusted = true;
}

} // namespace

using namespace std::chrono_literals;

ContentServer::ContentServer() : threads_at_start(ThreadCount::running())
{
    control.emplace();
    const QString state_folder = QStringLiteral(CONTENT_SERVER_FOLDER);
    QFile state(state_folder + QStringLiteral("/server.json"));
    if (!state.open(QIODevice::ReadOnly))
        return;
    const QJsonObject ports = QJsonDocument::fromJson(state.readAll()).object();
    const auto origin_on = [&ports](const char* scheme, const char* port) {
        return QString::fromLatin1(scheme) + QStringLiteral("://127.0.0.1:") +
               QString::number(ports.value(QLatin1String(port)).toInt());
    };
    https_origin = origin_on("https", "https");
    untrusted = origin_on("https", "untrusted");
    http = origin_on("http", "http");
    folder = QStringLiteral("/t/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    trust_test_authority(state_folder + QStringLiteral("/ca.pem"));
}

ContentServer::~ContentServer()
{
    control.reset();
    if (!ThreadCount::wait_until_at_most(threads_at_start, 5s))
        qWarning("content server control: its network thread is still running after 5 s");
}

QByteArray ContentServer::call(const QString& path, const QByteArray& post_body)
{
    QNetworkRequest request(QUrl(https_origin + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply =
        post_body.isNull() ? control->get(request) : control->post(request, post_body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        qWarning("content server control failed: %s", qPrintable(reply->errorString()));
    reply->deleteLater();
    return answer;
}

void ContentServer::serve(const QString& path, const Answer& answer)
{
    QJsonObject headers;
    for (auto it = answer.headers.cbegin(); it != answer.headers.cend(); ++it)
        headers.insert(it.key(), it.value());
    QJsonObject route{{QStringLiteral("path"), folder + path},
                      {QStringLiteral("status"), answer.status},
                      {QStringLiteral("headers"), headers},
                      {QStringLiteral("body_base64"), QString::fromLatin1(answer.body.toBase64())},
                      {QStringLiteral("mode"), answer.mode}};
    if (!answer.reason.isEmpty())
        route.insert(QStringLiteral("reason"), answer.reason);
    call(QStringLiteral("/__routes__"), QJsonDocument(route).toJson());
}

QList<ContentServer::Request> ContentServer::requests()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("prefix"), folder + u'/');
    const QJsonArray received = QJsonDocument::fromJson(call(QStringLiteral("/__requests__?") +
                                                             query.toString(QUrl::FullyEncoded)))
                                    .array();
    QList<Request> requests;
    for (const auto& entry : received) {
        const QJsonObject object = entry.toObject();
        Request request{object.value(QStringLiteral("path")).toString().mid(folder.size()), {}};
        for (const auto& header : object.value(QStringLiteral("headers")).toArray())
            request.headers.append(
                {header.toArray().at(0).toString(), header.toArray().at(1).toString()});
        requests << request;
    }
    return requests;
}

QString ContentServer::Request::header(const QString& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}
