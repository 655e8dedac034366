/*
 * Fetches the profiles manifest from a local HTTPS test server and checks three things: the
 * manifest that comes back, the lines printed on the way, and what the server and its proxy
 * recorded. Every row has its own server, made before the test and dropped after it. A test first
 * sets the server's answers, then starts to capture the output, then fetches through a catalogue
 * built for that server. Proxies come from environment variables, in tests that skip themselves on
 * Windows and macOS, or from a lookup function handed to the catalogue. One test fetches nothing
 * and looks only at how a proxy answer is turned into routes.
 */
#include "app/shared/System.h"
#include "catalogue/CatalogueOperations.h"
#include "catalogue/ContentUrls.h"
#include "catalogue/ProxyLookup.h"
#include "support/CatalogueFixtures.h"
#include "support/Compressed.h"
#include "support/EnvironmentVariable.h"
#include "support/StdoutCapture.h"
#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <curl/curl.h>

using namespace std::chrono_literals;

// Fetches manifests from the real HTTPS test server through the catalogue.
class TestGetManifest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void success_keeps_member_order_and_sends_the_headers();
    void answer_framings_data();
    void answer_framings();
    void an_answer_that_keeps_coming_is_waited_for();
    void redirect_within_https_is_followed_data();
    void redirect_within_https_is_followed();
    void failures_data();
    void failures();
    void wait_cursor_while_fetching();
    void the_system_proxy_is_used_data();
    void the_system_proxy_is_used();
    void each_redirect_hop_takes_its_own_route_data();
    void each_redirect_hop_takes_its_own_route();
    void a_proxy_the_lookup_drops_is_refused_data();
    void a_proxy_the_lookup_drops_is_refused();

    void system_answers_become_routes_data();
    void system_answers_become_routes();
    void a_stall_behind_a_working_proxy_is_not_retried();
    void an_unreachable_proxy_is_named_not_bypassed_data();
    void an_unreachable_proxy_is_named_not_bypassed();
    void a_proxy_login_goes_to_its_own_proxy_alone_data();
    void a_proxy_login_goes_to_its_own_proxy_alone();
    void proxies_are_tried_in_the_systems_order_data();
    void proxies_are_tried_in_the_systems_order();

private:
    // The profiles manifest's address at `origin`.
    static QString manifest_url(const QString& origin)
    {
        return content_urls_for(origin).profiles_manifest_url;
    }

    // The catalogue, asking `proxies` for its proxies where given, else the system.
    CatalogueOperations& catalogue(const SystemProxyQuery& proxies = {})
    {
        // An empty query leaves the choice of proxy to the system's own settings, which is how the
        // tests that set https_proxy reach their proxy. The server from init() must exist, as the
        // transfer settings are made from it.
        CatalogueSettings settings;
        settings.transfer = test_transfer_settings(*server);
        settings.transfer.proxy_query = proxies;
        // Each call replaces the catalogue of the call before, so a reference returned earlier is
        // dangling from here on. A test that fetches twice through one catalogue has to keep the
        // reference, as proxies_are_tried_in_the_systems_order() does.
        operations = std::make_unique<CatalogueOperations>(settings, System::other, std::nullopt);
        return *operations;
    }

    // Declared before the catalogue, so that it is destroyed after it: members go in reverse
    // order. cleanup() keeps the same order by hand, and the catalogue never outlives the server
    // its settings were made from.
    std::unique_ptr<TestServer> server;
    std::unique_ptr<CatalogueOperations> operations;
};

// Has to agree with the path that content_urls_for() puts after the origin. The tests fetch the
// address made there but set the answer under this path, so if the two differ, the answer is never
// found.
const QString manifest_path = QStringLiteral("/attachments/profiles/manifest.json");

namespace {

// Where the manifest is fetched from.
enum class Origin { server, untrusted, plain_http, unreachable };

// Why the first of the system's proxies cannot be reached.
enum class FirstProxy { refuses, drops_the_attempt, has_no_name };

// `text` with the server's origins in place of "{origin}" and "{plain http origin}".
QString with_origins(QString text, const TestServer& server)
{
    // Qt Test runs a _data() function before init(), so no server exists yet when the rows are
    // written, and its addresses are unknown. The rows hold placeholders instead, which the tests
    // fill in here once the server is up. Neither placeholder contains the other, so the order of
    // the two replacements does not matter.
    return text.replace(QStringLiteral("{origin}"), server.origin())
        .replace(QStringLiteral("{plain http origin}"), server.plain_http_origin());
}

} // namespace

void TestGetManifest::init()
{
    server = std::make_unique<TestServer>();
    // When this check fails, Qt Test does not run the test function for the row, so the tests can
    // use the server without checking it again.
    QVERIFY2(server->ready(), "the content server fixture is not running");
}

void TestGetManifest::cleanup()
{
    operations.reset();
    server.reset();
}

void TestGetManifest::success_keeps_member_order_and_sends_the_headers()
{
    // The names are out of alphabetical order on purpose of the check: a reader that sorts
    // members, as QJsonObject does, would give Alpha, Mike, Zulu and fail the comparison below.
    server->serve(manifest_path, R"({"Zulu": {"A": {}}, "Alpha": {}, "Mike": {}})");
    const QString url = manifest_url(server->origin());

    StdoutCapture output;
    const auto manifest = catalogue().get_manifest(url);
    QVERIFY(manifest);
    QCOMPARE(profiles_as_json(*manifest),
             QStringLiteral(R"({"Zulu":{"A":{}},"Alpha":{},"Mike":{}})"));
    // A fetch that succeeds prints nothing at all; failures() holds the other half of the rule,
    // exactly one line for a fetch that fails.
    QVERIFY(output.lines().isEmpty());

    const auto requests = server->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].path, manifest_path);
    QCOMPARE(requests[0].header(QStringLiteral("Accept")), QStringLiteral("application/json"));
    QCOMPARE(requests[0].header(QStringLiteral("User-Agent")),
             QString::fromLatin1(browser_user_agent));
    // The request offers the two codings that answer_framings() shows to be read. A coding that
    // was not offered, br, is refused in failures().
    QCOMPARE(requests[0].header(QStringLiteral("Accept-Encoding")),
             QStringLiteral("gzip, deflate"));
    // Nothing but the Host besides the three headers, in this order.
    QCOMPARE(requests[0].header_names(),
             (QStringList{QStringLiteral("Host"), QStringLiteral("Accept"),
                          QStringLiteral("User-Agent"), QStringLiteral("Accept-Encoding")}));
}

// Each row sends the same manifest and changes only how the end of the body is marked or how the
// body is coded, so all of them must give the same result.
void TestGetManifest::answer_framings_data()
{
    QTest::addColumn<TestServer::Mode>("mode");
    QTest::addColumn<QString>("coding"); // none when empty
    QTest::newRow("Content-Length") << TestServer::Mode::normal << QString();
    QTest::newRow("chunked, with extensions and a trailer")
        << TestServer::Mode::chunked << QString();
    QTest::newRow("up to the end of the connection") << TestServer::Mode::close << QString();
    QTest::newRow("gzip") << TestServer::Mode::normal << QStringLiteral("gzip");
    // Two layers at once: the chunks have to be joined before the deflate data in them can be
    // decoded.
    QTest::newRow("deflate, chunked") << TestServer::Mode::chunked << QStringLiteral("deflate");
}

void TestGetManifest::answer_framings()
{
    QFETCH(TestServer::Mode, mode);
    QFETCH(QString, coding);
    const QByteArray body = R"({"Category": {"Device": {"Profile": "a.streamDeckProfile"}}})";
    // An answer without a coding is served as plain bytes. For the others the body is compressed
    // first and the coding's name goes along with it, so that the name and the bytes agree; any
    // name other than gzip is compressed as deflate.
    if (coding.isEmpty())
        server->serve(manifest_path, TestServer::Answer(200, body, mode));
    else
        server->serve(manifest_path, coded_answer(compressed(body, coding == QLatin1String("gzip")
                                                                       ? Coding::gzip
                                                                       : Coding::deflate),
                                                  coding, mode));
    const QString url = manifest_url(server->origin());

    StdoutCapture output;
    const auto manifest = catalogue().get_manifest(url);
    QVERIFY2(manifest, qPrintable(output.lines().join(u'\n')));
    // profiles_as_json() writes no spaces between tokens, so the expected text is the body with
    // its spaces taken out. This works only while no name in the body contains a space, since that
    // would be removed as well.
    QCOMPARE(profiles_as_json(*manifest), QString::fromUtf8(body).remove(u' '));
}

void TestGetManifest::an_answer_that_keeps_coming_is_waited_for()
{
    // The time limit is for silence, not for the whole answer: this one takes
    // longer than the limit, with no pause as long as it.
    const QByteArray body = R"({"Category": {"Device": {"Profile": "a.streamDeckProfile"}}})";
    server->serve(manifest_path, TestServer::Answer(200, body, TestServer::Mode::trickle));
    const QString url = manifest_url(server->origin());

    // Builds its own catalogue instead of calling catalogue(), because it needs a stall limit that
    // differs from the one in the test settings.
    CatalogueSettings settings;
    settings.transfer = test_transfer_settings(*server);
    settings.transfer.limits.stall_time = trickle_stall_limit;
    CatalogueOperations trickle_tolerant(settings, System::other, std::nullopt);

    StdoutCapture output;
    QElapsedTimer clock;
    clock.start();
    const auto manifest = trickle_tolerant.get_manifest(url);
    QVERIFY2(manifest, qPrintable(output.lines().join(u'\n')));
    QVERIFY(profiles_as_json(*manifest).contains(QStringLiteral("Category")));
    // Shows that the answer really was slow. An answer sent at once would pass the checks above
    // too, and would say nothing about the time limit.
    QVERIFY(clock.elapsed() > 3000);
}

void TestGetManifest::redirect_within_https_is_followed_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("lands_on");
    QTest::newRow("absolute") << QStringLiteral("{origin}/moved.json")
                              << QStringLiteral("/moved.json");
    // Resolved against the manifest's address: dropping manifest.json from
    // /attachments/profiles/manifest.json leaves /attachments/profiles/, and ".." goes up to
    // /attachments/, which gives /attachments/moved.json.
    QTest::newRow("relative to the manifest")
        << QStringLiteral("../moved.json") << QStringLiteral("/attachments/moved.json");
}

void TestGetManifest::redirect_within_https_is_followed()
{
    QFETCH(QString, location);
    QFETCH(QString, lands_on);
    server->serve(manifest_path,
                  TestServer::Answer::redirect(301, with_origins(location, *server)));
    server->serve(lands_on, R"({"Moved": {}})");
    const QString url = manifest_url(server->origin());

    const auto manifest = catalogue().get_manifest(url);
    QVERIFY(manifest);
    QCOMPARE(profiles_as_json(*manifest), QStringLiteral(R"({"Moved":{}})"));
    QStringList fetched;
    for (const auto& request : server->requests())
        fetched << request.path;
    // Exactly two requests in this order: the manifest's address is asked once, and the new
    // address straight after it, with no repeat of either.
    QCOMPARE(fetched, (QStringList{manifest_path, lands_on}));
}

void TestGetManifest::failures_data()
{
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<TestServer::Answer>("answer");
    // An empty pattern means the opposite of a failure: the manifest is accepted and nothing is
    // printed. As the texts are patterns, the dots and brackets of a message are escaped, and each
    // backslash is doubled once more for C++.
    QTest::addColumn<QString>("line"); // a regular expression for the whole line
    // Tells how far a fetch got. It is 0 where the connection or the address is refused before any
    // request is sent, 1 where the first answer decides, and more where redirects are followed.
    QTest::addColumn<int>("requests_received");

    const QString retrieve = QStringLiteral("Failed to retrieve the file\\. Error: ");
    const QString decode = QStringLiteral("Failed to decode JSON from the response\\.");
    const QString too_slow = retrieve + QStringLiteral("Operation too slow\\. .+");
    using Answer = TestServer::Answer;
    // Sets the reason phrase after the answer is built, in place of the usual one for the status.
    // The phrase may hold control characters: in the row with an escape and a carriage return, the
    // pattern asks for \x1b and \r spelled out as visible characters in the printed line.
    const auto with_reason = [](int status, const char* reason) {
        Answer answer(status, "{}");
        answer.reason = QString::fromLatin1(reason);
        return answer;
    };
    // 64 opening and 64 closing brackets make 64 levels, and the next text has 65. Both are
    // well-formed JSON, so only the depth can decide between them. The outermost value here is an
    // array, not an object, and it is accepted all the same.
    const QByteArray deepest_allowed = QByteArray(64, '[') + QByteArray(64, ']');
    const QByteArray one_level_deeper = QByteArray(65, '[') + QByteArray(65, ']');
    Answer endless(200, {}, TestServer::Mode::endless);
    Answer redirect_with_a_large_body =
        Answer::redirect(302, QStringLiteral("{origin}/plain.json"));
    // 2 << 20 is 2097152 bytes, twice the limit of 1 MiB. The body belongs to the redirect and not
    // to the manifest, so its row expects the redirect to be followed and the small file behind it
    // to be accepted, with two requests in all.
    redirect_with_a_large_body.body = QByteArray(2 << 20, 'x');

    QTest::newRow("error status") << Origin::server << Answer(404, "{}")
                                  << retrieve + QStringLiteral("404 Not Found") << 1;
    // The size limit is for the manifest, not for bodies that are never kept.
    QTest::newRow("error status with a body over the limit")
        << Origin::server << Answer(404, QByteArray(2 << 20, 'x'))
        << retrieve + QStringLiteral("404 Not Found") << 1;
    QTest::newRow("error status with its own reason")
        << Origin::server << with_reason(503, "Down for maintenance")
        << retrieve + QStringLiteral("503 Down for maintenance") << 1;
    // One diagnostic stays one line, and the terminal is not driven.
    QTest::newRow("escape and carriage return in the reason")
        << Origin::server << with_reason(500, "Bad\x1b[2J\rNews")
        << retrieve + QStringLiteral("500 Bad\\\\x1b\\[2J\\\\rNews") << 1;
    QTest::newRow("HTML page") << Origin::server
                               << Answer(200, "<html><body>Maintenance</body></html>") << decode
                               << 1;
    // The {} after the mark would be accepted alone, so it is the mark that makes the text invalid
    // here.
    QTest::newRow("byte-order mark")
        << Origin::server << Answer(200, "\xEF\xBB\xBF{}") << decode << 1;
    // The byte FF occurs nowhere in valid UTF-8. It stands inside a string of otherwise
    // well-formed JSON, so the reader has to check the encoding as well as the structure.
    QTest::newRow("invalid UTF-8")
        << Origin::server << Answer(200, "{\"a\": \"\xFF\"}") << decode << 1;
    // Anywhere in the manifest, however well formed the rest: the whole is refused.
    QTest::newRow("a number beyond a double's range")
        << Origin::server
        << Answer(200,
                  R"({"Category": {"Device": {"Profile": "a.streamDeckProfile"}}, "n": 1e400})")
        << decode << 1;
    QTest::newRow("a lone surrogate in a name")
        << Origin::server
        << Answer(200,
                  R"({"Category": {"Device": {"Profile": "a.streamDeckProfile"}, "\ud800": {}}})")
        << decode << 1;
    QTest::newRow("nested one level deeper than 64")
        << Origin::server << Answer(200, one_level_deeper) << decode << 1;
    // (1 << 20) + 1 is 1048577 bytes, one more than the limit allows. Blanks alone are no JSON
    // either, so without the limit the line would be the one about decoding; the expected line
    // shows that the size is what ended the fetch.
    QTest::newRow("larger than 1 MiB, announced")
        << Origin::server << Answer(200, QByteArray((1 << 20) + 1, ' '))
        << retrieve + QStringLiteral("the answer is larger than 1 MiB") << 1;
    QTest::newRow("larger than 1 MiB, without end")
        << Origin::server << endless << retrieve + QStringLiteral("the answer is larger than 1 MiB")
        << 1;
    // A compressed manifest is read decoded, and whole; its limit is on the
    // decoded bytes.
    const QByteArray manifest_text =
        R"({"Category": {"Device": {"Profile": "a.streamDeckProfile"}}})";
    const QByteArray gzipped = compressed(manifest_text, Coding::gzip);
    // A gzip file ends in 8 bytes of checksum and length, so cutting 12 also removes the last 4
    // bytes before them. The length announced is that of the shortened data: to HTTP the answer is
    // complete, and only the decoder can notice that something is missing.
    QTest::newRow("gzip, cut short inside a length that matches")
        << Origin::server
        << coded_answer(gzipped.first(gzipped.size() - 12), QStringLiteral("gzip"))
        << retrieve + QStringLiteral("the server's compressed file ends before its end") << 1;
    // Two MiB of blanks shrink to a few KiB, far below the limit, so a check of the received bytes
    // alone would let this answer through. The limit has to be applied to what comes out of the
    // decoder.
    QTest::newRow("gzip that decodes past 1 MiB")
        << Origin::server
        << coded_answer(compressed(QByteArray(2 << 20, ' '), Coding::gzip), QStringLiteral("gzip"))
        << retrieve + QStringLiteral("the answer is larger than 1 MiB") << 1;
    // The text is passed on uncompressed and only named br, so the refusal follows from the
    // coding's name. The name is repeated in the line, to tell which coding it was.
    QTest::newRow("a coding the program does not read")
        << Origin::server << coded_answer(manifest_text, QStringLiteral("br"))
        << retrieve +
               QStringLiteral("the server sent the file in a coding this program does not read "
                              "\\(br\\)")
        << 1;
    // curl reads such a body to the end of the connection: the manifest could be cut short.
    QTest::newRow("Transfer-Encoding with a space before the colon")
        << Origin::server
        << Answer::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked\r\n\r\n{\"a\": {}}")
        << retrieve + QStringLiteral("the server sent a malformed Transfer-Encoding header") << 1;
    // What did arrive is not handed to the JSON reader: the line is about the transfer and not
    // about decoding. The number of missing bytes is left open in the pattern.
    QTest::newRow("body cut short")
        << Origin::server << Answer(200, "{\"a\": {}}", TestServer::Mode::cut)
        << retrieve + QStringLiteral("transfer closed with \\d+ bytes remaining to read") << 1;
    QTest::newRow("silence") << Origin::server << Answer(200, "{}", TestServer::Mode::silence)
                             << too_slow << 1;
    // The limit in these tests is one second, so a pause of two seconds between bytes counts as
    // silence even though the answer has begun. In an_answer_that_keeps_coming_is_waited_for() the
    // pauses stay below the limit, and the answer is waited for.
    QTest::newRow("a byte every two seconds")
        << Origin::server << Answer(200, "{\"a\": 1}", TestServer::Mode::drip) << too_slow << 1;
    // Bytes do arrive here, but interim answers carry nothing of the manifest. They must not hold
    // the fetch open, so it has to end as if the server were silent.
    QTest::newRow("interim answers without end")
        << Origin::server << Answer(200, "{}", TestServer::Mode::interim) << too_slow << 1;
    QTest::newRow("redirect from https to http refused")
        << Origin::server << Answer::redirect(302, QStringLiteral("{plain http origin}/plain.json"))
        << retrieve + QStringLiteral("Protocol \"http\" .+") << 1;
    // The relative address manifest.json resolves to the manifest's own address, so every answer
    // leads back to it. The first request and the 20 redirects that are followed make 21 requests;
    // the 21st answer is one redirect too many.
    QTest::newRow("endless redirects")
        << Origin::server << Answer::redirect(307, QStringLiteral("manifest.json"))
        << retrieve + QStringLiteral("Maximum \\(20\\) redirects followed") << 21;
    // The certificate is refused while the TLS connection is being set up, before any HTTP request
    // can be sent, hence 0 requests. The pattern leaves the reason open, since its words depend on
    // the TLS library that curl uses.
    QTest::newRow("untrusted certificate")
        << Origin::untrusted << Answer(200, "{}") << retrieve + QStringLiteral(".+") << 0;
    // The scheme is refused before a connection is made, so the server sees no request. The
    // redirect row above applies the same rule to an address that comes from the server.
    QTest::newRow("plain http is not fetched")
        << Origin::plain_http << Answer(200, "{}")
        << retrieve + QStringLiteral("Protocol \"http\" .+") << 0;
    QTest::newRow("server unreachable")
        << Origin::unreachable
        << Answer(200, "{}")
        // Refused at once here; Windows tries for a while first.
        << retrieve +
               QStringLiteral(
                   "(Failed to connect to 127\\.0\\.0\\.1 port 1 .+|Connection timed out .+)")
        << 0;

    QTest::newRow("a redirect whose own body is over the limit")
        << Origin::server << redirect_with_a_large_body << QString() << 2;
    // The bound's other side: 64 levels are a manifest like any other.
    QTest::newRow("nested 64 levels deep, accepted")
        << Origin::server << Answer(200, deepest_allowed) << QString() << 1;
}

// Runs one row: picks the address to fetch from, fills the placeholders in, sets the answer,
// fetches once, and then compares the time taken, the printed lines and the number of requests.
// The rows that must succeed go through the same steps, which keeps both sides of each limit side
// by side.
void TestGetManifest::failures()
{
    QFETCH(Origin, origin);
    QFETCH(TestServer::Answer, answer);
    QFETCH(QString, line);

    // Only Origin::server leaves the switch and returns the normal address at the end. The
    // unreachable address belongs to no server of the test, so the answer set below is never asked
    // for in that row.
    const QString content_origin = [&] {
        switch (origin) {
        case Origin::server:
            break;
        case Origin::untrusted:
            return server->untrusted_origin();
        case Origin::plain_http:
            return server->plain_http_origin();
        case Origin::unreachable:
            return QStringLiteral("https://127.0.0.1:1");
        }
        return server->origin();
    }();
    // QFETCH gives this function its own copy of the answer, so the headers can be changed in
    // place without touching the table. The redirect rows need this: their target addresses hold
    // the placeholders.
    for (QString& value : answer.headers)
        value = with_origins(value, *server);
    server->serve(manifest_path, answer);
    // Set for every row, though only two redirects name it. The one within https has to end here
    // and succeed; the one to plain http has to be refused although the path is known.
    server->serve(QStringLiteral("/plain.json"), "{}");
    const QString url = manifest_url(content_origin);

    StdoutCapture output;
    QElapsedTimer clock;
    clock.start();
    const auto manifest = catalogue().get_manifest(url);
    // Every bound ends the fetch within a few of the test's one-second limits.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    const QStringList lines = output.lines();
    if (line.isEmpty()) {
        QVERIFY(manifest);
        QCOMPARE(lines, QStringList());
    } else {
        QVERIFY(!manifest);
        QCOMPARE(lines.size(), 1);
        // anchoredPattern() makes the pattern cover the whole line. A plain search would also
        // accept a line with more text before or after the expected message.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(line))
                     .match(lines[0])
                     .hasMatch(),
                 qPrintable(lines[0]));
    }
    // QTEST compares with the column of that name, so the function needs no QFETCH for it. The
    // cast is needed because the column holds an int and the two types must be the same.
    QTEST(int(server->requests().size()), "requests_received");
}

// Checks that the wait cursor is set during a fetch and taken away after it, even when the fetch
// fails. The silent server keeps the fetch open until the one-second limit, which leaves time to
// look at the cursor from within.
void TestGetManifest::wait_cursor_while_fetching()
{
    server->serve(manifest_path, TestServer::Answer(200, "{}", TestServer::Mode::silence));
    const QString url = manifest_url(server->origin());

    std::optional<Qt::CursorShape> during;
    // Fires 200 ms into the fetch, and only if get_manifest() handles events on this thread while
    // it waits. If the timer does not fire, or finds no override cursor, the optional stays empty
    // and the comparison below fails.
    QTimer::singleShot(200ms, this, [&during] {
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            during = cursor->shape();
    });
    StdoutCapture output;
    QVERIFY(!catalogue().get_manifest(url));
    QCOMPARE(during, std::optional(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestGetManifest::the_system_proxy_is_used_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::newRow("a proxy that tunnels") << true;
    // Qt's lookup puts a direct connection after the proxy here: it is not taken.
    QTest::newRow("a proxy that cannot be reached") << false;
}

void TestGetManifest::the_system_proxy_is_used()
{
    QFETCH(bool, reachable);
    // The system's proxy setting on Linux; Qt's proxy lookup reads it for each query.
    // Windows and macOS keep theirs in system settings that a test should not change.
    if (current_system() != System::other)
        QSKIP("the proxy comes from system settings here, not from https_proxy");
    const QString unreachable = QStringLiteral("http://127.0.0.1:1");
    const EnvironmentVariable https_proxy("https_proxy",
                                          reachable ? server->proxy_address() : unreachable);
    // A no_proxy taken over from the surroundings could name the test server's host and send the
    // request past the proxy. Both spellings are removed, so the result depends on https_proxy
    // alone.
    const EnvironmentVariable no_proxy("no_proxy", std::nullopt);
    const EnvironmentVariable no_proxy_upper("NO_PROXY", std::nullopt);
    server->serve(manifest_path, R"({"Through the proxy": {}})");
    const QString url = manifest_url(server->origin());

    StdoutCapture output;
    const auto manifest = catalogue().get_manifest(url);
    if (!reachable) {
        QVERIFY(!manifest);
        QCOMPARE(output.lines().size(), 1);
        QVERIFY2(output.lines()[0].startsWith(QStringLiteral(
                     "Failed to retrieve the file. Error: the proxy http://127.0.0.1:1 cannot be "
                     "reached: ")),
                 qPrintable(output.lines()[0]));
        // The server could have been reached directly, so an empty list proves that the request
        // did not go around the dead proxy.
        QVERIFY(server->requests().isEmpty());
        return;
    }
    QVERIFY2(manifest, qPrintable(output.lines().join(u'\n')));
    QCOMPARE(profiles_as_json(*manifest), QStringLiteral(R"({"Through the proxy":{}})"));

    // The proxy was asked for a tunnel to the server, and the request went through it.
    const QString server_address = QUrl(server->origin()).authority();
    // A proxy is asked for a tunnel with CONNECT, whose target is a host and port instead of a
    // path. That is why the recorded path is compared with the authority of the server's address.
    QStringList tunnels;
    for (const auto& request : server->proxy_requests())
        tunnels << request.path;
    QCOMPARE(tunnels, QStringList{server_address});
    QCOMPARE(server->requests().size(), 1);
}

void TestGetManifest::each_redirect_hop_takes_its_own_route_data()
{
    QTest::addColumn<QString>("no_proxy"); // the manifest is at 127.0.0.1, moved to localhost
    QTest::addColumn<bool>("proxy_reachable");
    // An empty value belongs to the rows that fail. These return before the tunnels are compared,
    // so the column has a say only when the manifest is fetched.
    QTest::addColumn<QString>("tunnel_to"); // "" for none
    QTest::addColumn<QString>("line_start");
    QTest::addColumn<bool>("moved_to_a_closed_port");
    QTest::newRow("the first host bypasses the proxy, the second goes through it")
        << QStringLiteral("127.0.0.1") << true << QStringLiteral("localhost") << QString() << false;
    QTest::newRow("the first host goes through the proxy, the second bypasses it")
        << QStringLiteral("localhost") << true << QStringLiteral("127.0.0.1") << QString() << false;
    // The second hop's proxy cannot be reached: nothing goes around it, and the
    // line names the hop and the proxy.
    QTest::newRow("the second host's proxy cannot be reached")
        << QStringLiteral("127.0.0.1") << false << QString()
        << QStringLiteral("Failed to retrieve the file. Error: after a redirect to localhost: the "
                          "proxy http://127.0.0.1:1 cannot be reached: ")
        << false;
    // The proxy is reached but cannot reach the second host: the line names both.
    QTest::newRow("the proxy cannot reach the second host")
        << QStringLiteral("127.0.0.1") << true << QString()
        << QStringLiteral("Failed to retrieve the file. Error: after a redirect to localhost "
                          "through the proxy {proxy}: ")
        << true;
}

// A redirect to another host is sent the way the system says for that host
// (here https_proxy with no_proxy naming one of the two), not by the first
// hop's route.
void TestGetManifest::each_redirect_hop_takes_its_own_route()
{
    QFETCH(QString, no_proxy);
    QFETCH(bool, proxy_reachable);
    QFETCH(QString, tunnel_to);
    QFETCH(QString, line_start);
    QFETCH(bool, moved_to_a_closed_port);
    if (current_system() != System::other)
        QSKIP("the proxy comes from system settings here, not from https_proxy");
    line_start.replace(QStringLiteral("{proxy}"), server->proxy_address());
    const EnvironmentVariable https_proxy("https_proxy",
                                          proxy_reachable ? server->proxy_address()
                                                          : QStringLiteral("http://127.0.0.1:1"));
    const EnvironmentVariable no_proxy_set("no_proxy", no_proxy);
    const EnvironmentVariable no_proxy_upper("NO_PROXY", std::nullopt);
    const QUrl origin(server->origin());
    const QString moved = QStringLiteral("/attachments/profiles/moved.json");
    server->serve(manifest_path, TestServer::Answer::redirect(
                                     302, QStringLiteral("https://localhost:%1%2%3")
                                              .arg(moved_to_a_closed_port ? 1 : origin.port())
                                              .arg(origin.path(), moved)));
    server->serve(moved, R"({"Moved": {}})");

    StdoutCapture output;
    const auto manifest = catalogue().get_manifest(manifest_url(server->origin()));
    QStringList tunnels;
    for (const auto& request : server->proxy_requests())
        tunnels << request.path;
    if (!line_start.isEmpty()) {
        QVERIFY(!manifest);
        QCOMPARE(output.lines().size(), 1);
        QVERIFY2(output.lines()[0].startsWith(line_start), qPrintable(output.lines()[0]));
        // The one request is the first hop, answered with the redirect. The second hop did not
        // arrive at the server, neither through the proxy nor around it.
        QCOMPARE(server->requests().size(), 1);
        return;
    }
    QVERIFY2(manifest, qPrintable(output.lines().join(u'\n')));
    QCOMPARE(profiles_as_json(*manifest), QStringLiteral(R"({"Moved":{}})"));
    QCOMPARE(server->requests().size(), 2);
    QCOMPARE(tunnels, QStringList{tunnel_to + u':' + QString::number(origin.port())});
}

void TestGetManifest::a_proxy_the_lookup_drops_is_refused_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("proxy"); // {proxy}: the test proxy's host and port
    QTest::addColumn<QString>("no_proxy");
    QTest::addColumn<QString>("refused_kind"); // "" when the manifest is fetched
    QTest::newRow("https_proxy, a proxy reached over TLS")
        << QStringLiteral("https_proxy") << QStringLiteral("https://{proxy}") << QString()
        << QStringLiteral("https");
    QTest::newRow("HTTPS_PROXY, a proxy reached over TLS")
        << QStringLiteral("HTTPS_PROXY") << QStringLiteral("HTTPS://{proxy}") << QString()
        << QStringLiteral("https");
    QTest::newRow("all_proxy, SOCKS4")
        << QStringLiteral("all_proxy") << QStringLiteral("socks4://{proxy}") << QString()
        << QStringLiteral("socks4");
    // Where no_proxy names the host, the setting does not apply.
    QTest::newRow("no_proxy names the host")
        << QStringLiteral("https_proxy") << QStringLiteral("https://{proxy}")
        << QStringLiteral("example.org, .127.0.0.1") << QString();
    QTest::newRow("an http proxy, which Qt reads")
        << QStringLiteral("https_proxy") << QStringLiteral("http://{proxy}") << QString()
        << QString();
}

// A proxy variable of a kind Qt's Linux lookup drops without a word (its answer
// is then a direct connection, as with no proxy at all) is refused, named; it
// is never gone around.
void TestGetManifest::a_proxy_the_lookup_drops_is_refused()
{
    QFETCH(QString, variable);
    QFETCH(QString, proxy);
    QFETCH(QString, no_proxy);
    QFETCH(QString, refused_kind);
    if (current_system() != System::other)
        QSKIP("the proxy comes from system settings here, not from the environment");
    // Only the host and port are put in, because each row brings its own scheme. The proxy behind
    // the address is the same in all rows, so only the scheme can cause a refusal.
    proxy.replace(QStringLiteral("{proxy}"), QUrl(server->proxy_address()).authority());
    // All six variables are removed before the row's own are set, since any of them left over from
    // the surroundings could decide the route. The order matters: removing them afterwards would
    // also remove the variable under test.
    std::vector<std::unique_ptr<EnvironmentVariable>> unset;
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        unset.push_back(std::make_unique<EnvironmentVariable>(name, std::nullopt));
    // Kept in a named variable because constData() points into it; the bytes of a temporary would
    // be gone at the end of the statement. It is also declared before the object that is given the
    // pointer, and so outlives it.
    const QByteArray name = variable.toLatin1();
    const EnvironmentVariable set(name.constData(), proxy);
    const EnvironmentVariable bypass("no_proxy",
                                     no_proxy.isEmpty() ? std::nullopt : std::optional(no_proxy));
    server->serve(manifest_path, "{}");

    StdoutCapture output;
    const auto manifest = catalogue().get_manifest(manifest_url(server->origin()));
    if (refused_kind.isEmpty()) {
        QVERIFY2(manifest, qPrintable(output.lines().join(u'\n')));
        QCOMPARE(server->requests().size(), 1);
        return;
    }
    QVERIFY(!manifest);
    // The whole line is compared, including the proxy exactly as the variable holds it and the
    // variable's name, so that a user can tell which setting to change.
    QCOMPARE(output.lines(), QStringList{QStringLiteral("Failed to retrieve the file. Error: the "
                                                        "proxy ") +
                                         proxy + QStringLiteral(" set in ") + variable +
                                         QStringLiteral(" is of a kind this program cannot use (") +
                                         refused_kind + u')'});
    // The manifest was there to be fetched by a direct connection, so no request at all shows that
    // the refusal came first.
    QVERIFY(server->requests().isEmpty());
}

void TestGetManifest::an_unreachable_proxy_is_named_not_bypassed_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("line_start");
    QTest::newRow("IPv4") << QStringLiteral("127.0.0.1")
                          << QStringLiteral("the proxy http://127.0.0.1:1 cannot be reached: "
                                            "Failed to connect to 127.0.0.1 port 1 ");
    // In brackets in its address; curl tried that address, rather than refusing its form.
    QTest::newRow("IPv6") << QStringLiteral("::1")
                          << QStringLiteral("the proxy http://[::1]:1 cannot be reached: "
                                            "Failed to connect to ::1 port 1 ");
}

// A system answer of one proxy, as a PAC script's "PROXY a" or a proxy set by
// hand: when it cannot be reached, nothing goes around it, and the line names it.
void TestGetManifest::an_unreachable_proxy_is_named_not_bypassed()
{
    QFETCH(QString, host);
    QFETCH(QString, line_start);
    // The server is up and has a valid answer ready. A fetch that fell back to a direct connection
    // would therefore succeed, and the test would fail on it.
    server->serve(manifest_path, "{}");
    // Port 1 is where the connection is refused. The IPv6 host is given without brackets, as a
    // host name is; the printed address has them, because there a port follows.
    const SystemProxyQuery one_proxy = [host](const QUrl&) {
        return QList<QNetworkProxy>{QNetworkProxy(QNetworkProxy::HttpProxy, host, 1)};
    };

    StdoutCapture output;
    QVERIFY(!catalogue(one_proxy).get_manifest(manifest_url(server->origin())));
    const QStringList lines = output.lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(
        lines[0].startsWith(QStringLiteral("Failed to retrieve the file. Error: ") + line_start),
        qPrintable(lines[0]));
    QVERIFY(server->requests().isEmpty());
}

void TestGetManifest::a_proxy_login_goes_to_its_own_proxy_alone_data()
{
    QTest::addColumn<bool>("passed_over");
    QTest::newRow("the proxy of the login") << false;
    QTest::newRow("the next proxy, after the one with the login was passed over") << true;
}

// The system's proxies may come with logins. The proxy that asks for a login
// here takes any: what it is sent shows which login went where.
void TestGetManifest::a_proxy_login_goes_to_its_own_proxy_alone()
{
    QFETCH(bool, passed_over);
    server->serve(manifest_path, R"({"Through the proxy": {}})");
    const QUrl login_proxy(server->login_proxy_address());
    const auto port = static_cast<quint16>(login_proxy.port());
    // A new name for every row, so that a match among the recorded logins can only come from this
    // row's fetch.
    const QString user = QStringLiteral("someone-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString login = user + QStringLiteral(":secret");
    const QNetworkProxy its_own(QNetworkProxy::HttpProxy, login_proxy.host(), port, user,
                                QStringLiteral("secret"));
    // Carries the login but cannot be reached, while the proxy after it can be reached and has no
    // login of its own. A login that stayed set when the first proxy was passed over would be sent
    // to the second, and would show up in its records.
    const QNetworkProxy unreachable(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1, user,
                                    QStringLiteral("secret"));
    const QNetworkProxy without_login(QNetworkProxy::HttpProxy, login_proxy.host(), port);
    const QList<QNetworkProxy> routes = passed_over
                                            ? QList<QNetworkProxy>{unreachable, without_login}
                                            : QList<QNetworkProxy>{its_own};

    StdoutCapture output;
    const auto manifest = catalogue([routes](const QUrl&) {
                              return routes;
                          }).get_manifest(manifest_url(server->origin()));
    if (passed_over) {
        QVERIFY(!server->proxy_logins().contains(login));
        // The proxy was reached and refused the tunnel for want of a login. Where
        // curl logs in as the computer's user (SSPI), it may have let that in.
        const bool logs_in_as_the_user =
            (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_SSPI) != 0;
        // The line about response 407 is demanded in every case but one: where curl has SSPI and
        // the manifest did arrive. Without SSPI a manifest that arrives fails here, because the
        // proxy should not have let a request without a login through.
        if (!manifest || !logs_in_as_the_user)
            QCOMPARE(
                output.lines(),
                QStringList{QStringLiteral(
                    "Failed to retrieve the file. Error: CONNECT tunnel failed, response 407")});
    } else {
        QVERIFY2(manifest, qPrintable(output.lines().join(u'\n')));
        // Exactly one: the login did reach its proxy, and it was not sent again within the same
        // fetch.
        QCOMPARE(server->proxy_logins().count(login), 1);
    }
}

void TestGetManifest::proxies_are_tried_in_the_systems_order_data()
{
    QTest::addColumn<FirstProxy>("first");
    QTest::newRow("the first proxy refuses the connection") << FirstProxy::refuses;
    QTest::newRow("the first proxy's host drops the connection attempt")
        << FirstProxy::drops_the_attempt;
    // An office proxy's name, off the office network.
    QTest::newRow("the first proxy's name is unknown") << FirstProxy::has_no_name;
}

// A PAC script's answer, "PROXY a; PROXY b; DIRECT": a proxy that cannot be
// reached is passed over for the next, as browsers do; the system is asked
// again for every request.
void TestGetManifest::proxies_are_tried_in_the_systems_order()
{
    QFETCH(FirstProxy, first);
    if (first == FirstProxy::has_no_name &&
        qEnvironmentVariable("LD_PRELOAD").indexOf(QStringLiteral("slow_lookup")) < 0)
        QSKIP("needs the name lookup stand-in preloaded (Linux)");
    server->serve(manifest_path, R"({"Through the second proxy": {}})");
    const QUrl proxy(server->proxy_address());
    // The name lookup stand-in (tests/support/slow_lookup.cpp) finds no ".invalid" name.
    const QString first_host = first == FirstProxy::has_no_name
                                   ? QStringLiteral("proxy.corp.invalid")
                                   : QStringLiteral("127.0.0.1");
    const auto first_port =
        static_cast<quint16>(first == FirstProxy::drops_the_attempt ? server->silent_port() : 1);
    QList<QUrl> asked;
    // Records every address it is asked about, then gives the same three routes each time. The
    // list is captured by reference, so no fetch through this catalogue may run after the test
    // function has returned. The rest is captured by value.
    const SystemProxyQuery pac_answer = [&asked, proxy, first_host, first_port](const QUrl& url) {
        asked << url;
        return QList<QNetworkProxy>{QNetworkProxy(QNetworkProxy::HttpProxy, first_host, first_port),
                                    QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host(),
                                                  static_cast<quint16>(proxy.port())),
                                    QNetworkProxy(QNetworkProxy::NoProxy)};
    };
    const QString url = manifest_url(server->origin());

    StdoutCapture output;
    // One catalogue for both fetches, so that the count of questions below would show an answer
    // kept from the first fetch. Calling catalogue() again would build a new one and hide that.
    CatalogueOperations& operations_with_pac = catalogue(pac_answer);
    const auto manifest = operations_with_pac.get_manifest(url);
    QVERIFY2(manifest, qPrintable(output.lines().join(u'\n')));
    QCOMPARE(profiles_as_json(*manifest), QStringLiteral(R"({"Through the second proxy":{}})"));
    QStringList tunnels;
    for (const auto& request : server->proxy_requests())
        tunnels << request.path;
    // Collected before the second fetch, which would add a tunnel of its own. The single tunnel
    // shows that the second proxy carried the request and that the direct connection, last in the
    // list, was not used.
    QCOMPARE(tunnels, QStringList{QUrl(server->origin()).authority()});
    QVERIFY(operations_with_pac.get_manifest(url));
    // The lookup is asked once for each fetch: not again when the first proxy is passed over, and
    // not less often because an answer is already known. It is given the full address of the
    // manifest.
    QCOMPARE(asked, (QList<QUrl>{QUrl(url), QUrl(url)}));
}

void TestGetManifest::system_answers_become_routes_data()
{
    QTest::addColumn<QList<QNetworkProxy>>("answer");
    QTest::addColumn<QStringList>("routes"); // "" for a direct connection
    const QNetworkProxy http(QNetworkProxy::HttpProxy, QStringLiteral("proxy.example"), 3128);
    const QNetworkProxy socks(QNetworkProxy::Socks5Proxy, QStringLiteral("socks.example"), 1080);
    const QNetworkProxy direct(QNetworkProxy::NoProxy);
    QTest::newRow("an HTTP proxy")
        << QList<QNetworkProxy>{http} << QStringList{QStringLiteral("http://proxy.example:3128")};
    // Names are looked up by the proxy, which may be the only one that can.
    QTest::newRow("a SOCKS5 proxy") << QList<QNetworkProxy>{socks}
                                    << QStringList{QStringLiteral("socks5h://socks.example:1080")};
    // An empty answer becomes one direct route, the same as an answer that names a direct
    // connection, and not an empty list that would leave nothing to try.
    QTest::newRow("none") << QList<QNetworkProxy>{} << QStringList{QString()};
    QTest::newRow("a direct connection") << QList<QNetworkProxy>{direct} << QStringList{QString()};
    QTest::newRow("a kind curl cannot use, skipped")
        << QList<QNetworkProxy>{QNetworkProxy(QNetworkProxy::FtpCachingProxy,
                                              QStringLiteral("ftp.example"), 21),
                                http}
        << QStringList{QStringLiteral("http://proxy.example:3128")};
    // Five entries become three. The first of each kind keeps its place and later repeats are
    // dropped, so http, socks, http, direct, direct gives http, socks, direct, and a proxy that
    // failed is not tried a second time.
    QTest::newRow("a PAC list, duplicates removed")
        << QList<QNetworkProxy>{http, socks, http, direct, direct}
        << QStringList{QStringLiteral("http://proxy.example:3128"),
                       QStringLiteral("socks5h://socks.example:1080"), QString()};
}

// What the system's proxy answer becomes: the routes curl is given, in order.
void TestGetManifest::system_answers_become_routes()
{
    QFETCH(QList<QNetworkProxy>, answer);
    QFETCH(QStringList, routes);
    // Calls the conversion itself with a fixed answer. The address is needed only to ask the
    // lookup, and the lookup ignores it, so nothing is fetched and the proxies named in the rows
    // need not exist.
    const std::optional<QList<ProxyRoute>> made = proxy_routes_for(
        QStringLiteral("https://example.com/a"), [answer](const QUrl&) { return answer; });
    QVERIFY(made);
    QStringList addresses;
    for (const ProxyRoute& route : *made)
        addresses << QString::fromUtf8(route.address);
    QCOMPARE(addresses, routes);
}

// A transfer that stalls after it went through a working proxy is no proxy
// that cannot be reached: it fails, and the next route is not tried.
void TestGetManifest::a_stall_behind_a_working_proxy_is_not_retried()
{
    server->serve(manifest_path, TestServer::Answer(200, "{}", TestServer::Mode::silence));
    const QUrl proxy(server->proxy_address());
    // The second route is a direct connection, which would reach the same server. If the stalled
    // fetch went on to it, the server would count two requests instead of the one demanded below.
    const SystemProxyQuery proxy_then_direct = [proxy](const QUrl&) {
        return QList<QNetworkProxy>{QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host(),
                                                  static_cast<quint16>(proxy.port())),
                                    QNetworkProxy(QNetworkProxy::NoProxy)};
    };
    StdoutCapture output;
    QVERIFY(!catalogue(proxy_then_direct).get_manifest(manifest_url(server->origin())));
    QCOMPARE(output.lines().size(), 1);
    QVERIFY2(output.lines()[0].startsWith(
                 QStringLiteral("Failed to retrieve the file. Error: Operation too slow.")),
             qPrintable(output.lines()[0]));
    QCOMPARE(server->requests().size(), 1);
    // The single tunnel shows that the request went through the proxy before it stalled, so the
    // failure is that of the server behind it and not of the proxy.
    QCOMPARE(server->proxy_requests().size(), 1);
}

// Gives the tests a QGuiApplication, which the override cursor in wait_cursor_while_fetching()
// needs; QTEST_GUILESS_MAIN would create only a QCoreApplication.
QTEST_MAIN(TestGetManifest)
#include "tst_get_manifest.moc"
