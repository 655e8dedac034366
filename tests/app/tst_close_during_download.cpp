#include "app/App.h"
#include "support/StdoutCapture.h"
#include "support/TestServer.h"
#include "support/Widgets.h"
#include "support/WindowFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace std::chrono_literals;

// Closing the window while a download runs: the transfer ends at once, nothing
// is left on disk, and the window then closes and the program ends.
class TestCloseDuringDownload : public QObject {
    Q_OBJECT

private slots:
    void the_transfer_ends_and_the_window_closes();
};

void TestCloseDuringDownload::the_transfer_ends_and_the_window_closes()
{
    TestServer server;
    QVERIFY(server.ready());
    server.serve(QStringLiteral("/attachments/icons/manifest.json"),
                 R"({"Big Pack": "Big Pack.streamDeckIconPack"})");
    // A byte every two seconds: the download would run for minutes.
    server.serve(QStringLiteral("/attachments/icons/Big%20Pack.streamDeckIconPack"),
                 TestServer::Answer(200, QByteArray(100, 'x'), TestServer::Mode::drip));
    QTemporaryDir program;
    OpenStandIn open(program.path());
    const QString earlier = program.path() + QStringLiteral("/Big Pack.streamDeckIconPack");
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier copy");
    }
    AppEnvironment environment = catalogue_environment(server, program.path(), open);
    environment.catalogue.transfer.limits.stall_time = std::chrono::seconds(60);
    App app(environment);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    CLICK_BUTTON(app, QStringLiteral("Install Icon Packs"));

    StdoutCapture output;
    QElapsedTimer clock;
    // The click runs inside the application's event loop, as in the program; the
    // window is asked to close, as by its close button, while the download runs.
    QTimer::singleShot(0, &app, [&] {
        QTimer::singleShot(1500ms, &app, [&] {
            clock.start();
            app.windowHandle()->close();
        });
        QPushButton* pack = button_with_text(current_page(app), QStringLiteral("Big Pack"));
        QVERIFY(pack);
        pack->click();
    });
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!app.isVisible());
    QCOMPARE(output.lines(), QStringList{QStringLiteral(
                                 "Failed to download the file. Error: the program is closing")});
    // The earlier copy as it was, and no partial file beside it.
    QCOMPARE(QDir(program.path()).entryList(QStringList{QStringLiteral("Big Pack*")}, QDir::Files),
             QStringList{QStringLiteral("Big Pack.streamDeckIconPack")});
    QFile file(earlier);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("earlier copy"));
    QVERIFY(open.calls().isEmpty());
}

QTEST_MAIN(TestCloseDuringDownload)
#include "tst_close_during_download.moc"
