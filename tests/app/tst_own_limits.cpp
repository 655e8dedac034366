#include "app/App.h"
#include "catalogue/ContentUrls.h"
#include "catalogue/FileUrl.h"
#include "support/CatalogueFixtures.h"
#include "support/StdoutCapture.h"
#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The program's own pause and stall limit, from the window built on the
// environment the program makes for this computer, downloading from the real
// HTTPS test server and handing over through the "open" stand-in.
class TestOwnLimits : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void the_real_wait_is_three_seconds();
    void the_real_stall_limit_is_30_seconds();

private:
    // The program's folder, where downloads go, holds the "open" stand-in too.
    QString program() const { return temp->path(); }
    // The environment the program builds for this computer, as a macOS one:
    // only the folders, the server and the stand-ins are the test's.
    AppEnvironment own_environment() const
    {
        AppEnvironment environment = AppEnvironment::of_this_computer();
        environment.locations = PlatformLocations{QString(), QString(), test_stream_deck_app};
        environment.system = System::macos;
        environment.content_origin = server->origin();
        environment.catalogue.program_folder = program();
        environment.catalogue.hand_off.open_command = open->command();
        environment.catalogue.transfer.trusted_authorities = server->ca_file();
        return environment;
    }
    // Where the server holds a file value of the icons manifest (one without dot segments).
    static QString served_path(const QString& value)
    {
        return QStringLiteral("/attachments/icons/") + percent_encode_file_value(value);
    }

    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<OpenStandIn> open;
    std::unique_ptr<TestServer> server;
};

void TestOwnLimits::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    open = std::make_unique<OpenStandIn>(program());
    server = std::make_unique<TestServer>();
    QVERIFY2(server->ready(), "the content server fixture is not running");
}

void TestOwnLimits::cleanup()
{
    server.reset();
    open.reset();
    temp.reset();
}

// The pause the program itself waits, from the environment it builds for the
// computer it runs on: only the folders and the stand-ins are the test's.
void TestOwnLimits::the_real_wait_is_three_seconds()
{
    const QString value = QStringLiteral("Pack.streamDeckProfile");
    server->serve(served_path(value), "profile bytes");
    App window(own_environment());

    StdoutCapture output;
    window.save_and_open_file(
        value, resolve_file_url(content_urls_for(server->origin()).icons_url, value));
    const QList<double> times = open->call_times();
    QCOMPARE(times.size(), 2);
    QVERIFY2(times[1] - times[0] >= 2.95 && times[1] - times[0] < 4.5,
             qPrintable(QString::number(times[1] - times[0])));
}

// The program's own stall limit: a body that moves slower than a byte a second
// ends after 30 seconds, not sooner and not much later.
void TestOwnLimits::the_real_stall_limit_is_30_seconds()
{
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    // A byte every two seconds.
    server->serve(served_path(value),
                  TestServer::Answer(200, QByteArray(100, 'x'), TestServer::Mode::drip));
    App window(own_environment());

    StdoutCapture output;
    QElapsedTimer clock;
    clock.start();
    window.save_and_open_file(
        value, resolve_file_url(content_urls_for(server->origin()).icons_url, value));
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 29000 && elapsed < 36000, qPrintable(QString::number(elapsed)));
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("Failed to download the file. Error: Operation too slow. "
                                        "Less than 1 bytes/sec transferred the last 30 seconds")});
}

QTEST_MAIN(TestOwnLimits)
#include "tst_own_limits.moc"
