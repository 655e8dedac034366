#include "support/TestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QUuid>

#include <curl/curl.h>

#include <memory>

TestServer::TestServer()
{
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
    proxy = origin_on("http", "proxy");
    login_proxy = origin_on("http", "proxy_login");
    silent = ports.value(QLatin1String("silent")).toInt();
    authority = state_folder + QStringLiteral("/ca.pem");
    folder = QStringLiteral("/t/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

namespace {

size_t append_to(char* data, size_t, size_t size, void* body)
{
    static_cast<QByteArray*>(body)->append(data, static_cast<qsizetype>(size));
    return size;
}

} // namespace

// The control channel: a plain blocking request with curl, straight to the server.
QByteArray TestServer::call(const QString& path, const QByteArray& post_body)
{
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(),
                                                                   curl_easy_cleanup);
    const QByteArray url = (https_origin + path).toUtf8();
    const QByteArray ca = authority.toUtf8();
    QByteArray answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(easy.get(), CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &append_to);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 30L);
    if (!post_body.isNull()) {
        curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, post_body.constData());
        curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(post_body.size()));
    }
    const CURLcode result = curl_easy_perform(easy.get());
    curl_slist_free_all(headers);
    if (result != CURLE_OK)
        qWarning("test server control failed: %s", curl_easy_strerror(result));
    return answer;
}

namespace {

// The mode's name, as the server process reads it.
QString mode_name(TestServer::Mode mode)
{
    switch (mode) {
    case TestServer::Mode::normal:
        return QStringLiteral("normal");
    case TestServer::Mode::cut:
        return QStringLiteral("cut");
    case TestServer::Mode::silence:
        return QStringLiteral("silence");
    case TestServer::Mode::chunked:
        return QStringLiteral("chunked");
    case TestServer::Mode::close:
        return QStringLiteral("close");
    case TestServer::Mode::trickle:
        return QStringLiteral("trickle");
    case TestServer::Mode::drip:
        return QStringLiteral("drip");
    case TestServer::Mode::interim:
        return QStringLiteral("interim");
    case TestServer::Mode::endless:
        return QStringLiteral("endless");
    case TestServer::Mode::generated:
        return QStringLiteral("generated");
    case TestServer::Mode::raw:
        return QStringLiteral("raw");
    }
    return QStringLiteral("normal");
}

} // namespace

void TestServer::serve(const QString& path, const Answer& answer)
{
    QJsonObject headers;
    for (auto it = answer.headers.cbegin(); it != answer.headers.cend(); ++it)
        headers.insert(it.key(), it.value());
    QJsonObject route{{QStringLiteral("path"), folder + path},
                      {QStringLiteral("status"), answer.status},
                      {QStringLiteral("headers"), headers},
                      {QStringLiteral("body_base64"), QString::fromLatin1(answer.body.toBase64())},
                      {QStringLiteral("mode"), mode_name(answer.mode)},
                      {QStringLiteral("size"), answer.size},
                      {QStringLiteral("announce_size"), answer.announce_size}};
    if (!answer.reason.isEmpty())
        route.insert(QStringLiteral("reason"), answer.reason);
    call(QStringLiteral("/__routes__"), QJsonDocument(route).toJson());
}

QList<TestServer::Request> TestServer::received(const QString& record, const QString& prefix)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("prefix"), prefix);
    const QJsonArray entries =
        QJsonDocument::fromJson(call(record + u'?' + query.toString(QUrl::FullyEncoded))).array();
    QList<Request> requests;
    for (const auto& entry : entries) {
        const QJsonObject object = entry.toObject();
        Request request{object.value(QStringLiteral("method")).toString(),
                        object.value(QStringLiteral("path")).toString(),
                        {}};
        for (const auto& header : object.value(QStringLiteral("headers")).toArray())
            request.headers.append(
                {header.toArray().at(0).toString(), header.toArray().at(1).toString()});
        requests << request;
    }
    return requests;
}

QList<TestServer::Request> TestServer::requests()
{
    QList<Request> requests = received(QStringLiteral("/__requests__"), folder + u'/');
    for (Request& request : requests)
        request.path = request.path.mid(folder.size());
    return requests;
}

QList<TestServer::Request> TestServer::proxy_requests()
{
    return received(QStringLiteral("/__tunnels__"), folder + u'/');
}

QStringList TestServer::proxy_logins()
{
    QStringList logins;
    for (const Request& request : received(QStringLiteral("/__requests__"), QString())) {
        const QString authorization = request.header(QStringLiteral("Proxy-Authorization"));
        if (request.method == QLatin1String("CONNECT") &&
            authorization.startsWith(QLatin1String("Basic ")))
            logins << QString::fromUtf8(QByteArray::fromBase64(authorization.mid(6).toLatin1()));
    }
    return logins;
}

QString TestServer::Request::header(const QString& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

QStringList TestServer::Request::header_names() const
{
    QStringList names;
    for (const auto& header : headers)
        names << header.first;
    return names;
}
