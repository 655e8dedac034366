#include "catalogue/CatalogueOperations.h"
#include "catalogue/ContentUrls.h"
#include "catalogue/FileUrl.h"
#include "support/CatalogueFixtures.h"
#include "support/StdoutCapture.h"
#include "support/TestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// Once told to quit, the application's event loops do not run again, so this
// lives in a test program of its own.
class TestQuitDuringWait : public QObject {
    Q_OBJECT

private slots:
    void a_download_ends_as_a_failure_and_leaves_nothing();
};

void TestQuitDuringWait::a_download_ends_as_a_failure_and_leaves_nothing()
{
    TestServer server;
    QVERIFY(server.ready());
    server.serve(QStringLiteral("/attachments/icons/Pack.streamDeckIconPack"),
                 TestServer::Answer(200, "x", TestServer::Mode::silence));
    QTemporaryDir program;
    QTemporaryDir stand_in;
    OpenStandIn open(stand_in.path());
    CatalogueSettings settings = catalogue_settings(server, program.path(), open);
    // No stall limit cuts the wait short: only the quit request ends it.
    settings.transfer.limits.stall_time = std::chrono::seconds(60);
    CatalogueOperations catalogue(settings, System::macos, test_stream_deck_app);
    const QString url = resolve_file_url(content_urls_for(server.origin()).icons_url,
                                         QStringLiteral("Pack.streamDeckIconPack"));

    StdoutCapture output;
    // The click runs inside the application's event loop, as in the program; the
    // system asks the application to quit while the download waits for an answer.
    QTimer::singleShot(0, qApp, [&catalogue, &url] {
        QTimer::singleShot(300ms, qApp, &QCoreApplication::quit);
        catalogue.save_and_open_file(QStringLiteral("Pack.streamDeckIconPack"), url);
    });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(output.lines(), QStringList{QStringLiteral(
                                 "Failed to download the file. Error: the program is closing")});
    QCOMPARE(QDir(program.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestQuitDuringWait)
#include "tst_quit_during_wait.moc"
