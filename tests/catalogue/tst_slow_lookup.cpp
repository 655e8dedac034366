#include "catalogue/CatalogueOperations.h"
#include "support/EnvironmentVariable.h"
#include "support/StdoutCapture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

using namespace std::chrono_literals;

// A name lookup that takes 15 seconds (tests/support/slow_lookup.cpp, loaded
// with LD_PRELOAD): the window goes on being served meanwhile, the click ends
// at the connect limit, and a close request ends it at once. A close ends the
// program's waits for good, so that test comes last.
class TestSlowLookup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void the_click_ends_at_the_connect_limit();
    void the_program_s_own_connect_limit_is_30_seconds();
    void a_close_request_ends_the_click_at_once();

private:
    // Downloads from the slow name; how long the click took, and the longest
    // time the event loop went without serving a timer meanwhile.
    std::pair<qint64, qint64> download_from_the_slow_name(std::chrono::seconds connect_limit,
                                                          const std::function<void()>& during);

    QTemporaryDir program;
};

void TestSlowLookup::initTestCase()
{
    if (qEnvironmentVariable("LD_PRELOAD").indexOf(QStringLiteral("slow_lookup")) < 0)
        QSKIP("needs the slow lookup stand-in preloaded (Linux)");
    QVERIFY(program.isValid());
}

std::pair<qint64, qint64>
TestSlowLookup::download_from_the_slow_name(std::chrono::seconds connect_limit,
                                            const std::function<void()>& during)
{
    CatalogueSettings settings;
    settings.program_folder = program.path();
    settings.transfer.limits.connect_timeout = connect_limit;
    CatalogueOperations operations(settings, System::macos, std::nullopt);

    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, this,
            [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
    ticks.start(50);
    since_tick.start();
    if (during)
        QTimer::singleShot(1000, this, during);
    QElapsedTimer clock;
    clock.start();
    operations.save_and_open_file(
        QStringLiteral("Pack.streamDeckIconPack"),
        QStringLiteral("https://slow-lookup.test/attachments/icons/Pack.streamDeckIconPack"));
    return {clock.elapsed(), longest_gap};
}

void TestSlowLookup::the_click_ends_at_the_connect_limit()
{
    StdoutCapture output;
    const auto [elapsed, longest_gap] = download_from_the_slow_name(3s, {});
    // At the limit, not when the lookup gives up 12 seconds later.
    QVERIFY2(elapsed >= 2500 && elapsed < 6000, qPrintable(QString::number(elapsed)));
    QVERIFY2(longest_gap < 1000, qPrintable(QString::number(longest_gap)));
    const QStringList lines = output.lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Failed to download the file. Error: ")),
             qPrintable(lines[0]));
    QVERIFY(QDir(program.path()).isEmpty());
}

// The limit the program itself sets, the catalogue's own default: a lookup of
// 40 seconds ends the click at 30.
void TestSlowLookup::the_program_s_own_connect_limit_is_30_seconds()
{
    const EnvironmentVariable lookup_seconds("SLOW_LOOKUP_SECONDS", QStringLiteral("40"));
    const std::chrono::seconds own_limit = CatalogueSettings{}.transfer.limits.connect_timeout;
    StdoutCapture output;
    const auto [elapsed, longest_gap] = download_from_the_slow_name(own_limit, {});
    QVERIFY2(elapsed >= 29000 && elapsed < 34000, qPrintable(QString::number(elapsed)));
    QVERIFY2(longest_gap < 1000, qPrintable(QString::number(longest_gap)));
}

void TestSlowLookup::a_close_request_ends_the_click_at_once()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    StdoutCapture output;
    const auto [elapsed, longest_gap] =
        download_from_the_slow_name(60s, [&window] { window.windowHandle()->close(); });
    // Asked to close after one second: the click ends right after.
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
    QVERIFY2(longest_gap < 1000, qPrintable(QString::number(longest_gap)));
    QCOMPARE(output.lines(), QStringList{QStringLiteral(
                                 "Failed to download the file. Error: the program is closing")});
    QVERIFY(QDir(program.path()).isEmpty());
}

QTEST_MAIN(TestSlowLookup)
#include "tst_slow_lookup.moc"
