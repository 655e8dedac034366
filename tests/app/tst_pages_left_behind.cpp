#include "app/App.h"
#include "app/shared/NameButton.h"
#include "support/TestServer.h"
#include "support/Widgets.h"
#include "support/WindowFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define VANTORIX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTORIX_UNDER_ASAN 1
#endif
#endif
#if defined(VANTORIX_UNDER_ASAN)
// The sanitizer's allocator stands in for the C library's; its own count of
// what is held (from its public interface, whose header not every compiler ships).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The bytes the program holds from the heap now, where the C library (or the
// sanitizer's allocator) can say: freed memory that the allocator keeps for
// later does not count, so the figure does not depend on how it reuses it.
std::optional<qint64> heap_in_use()
{
#if defined(VANTORIX_UNDER_ASAN)
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<qint64>(heap.uordblks + heap.hblkhd);
#else
    return std::nullopt;
#endif
}

QByteArray sample(const char* name)
{
    QFile file(QStringLiteral(SAMPLES_FOLDER "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two categories of five device types, `count` profiles in all.
QByteArray many_profiles(int count)
{
    QByteArray manifest = "{";
    for (int category = 0; category < 2; ++category) {
        manifest += (category ? ",\"" : "\"") + QByteArray("Category ") +
                    QByteArray::number(category) + "\": {";
        for (int device = 0; device < 5; ++device) {
            manifest += (device ? ",\"" : "\"") + QByteArray("Device ") +
                        QByteArray::number(device) + "\": {";
            for (int profile = 0; profile < count / 10; ++profile)
                manifest += (profile ? ",\"" : "\"") + QByteArray("Profile ") +
                            QByteArray::number(profile) + "\": \"p" + QByteArray::number(profile) +
                            ".streamDeckProfile\"";
            manifest += "}";
        }
        manifest += "}";
    }
    return manifest + "}";
}

} // namespace

// A catalogue page stays in the window's stack once it is left, but only as its
// frame: what it listed is gone, and visiting it again and again costs no more
// memory than visiting it once.
class TestPagesLeftBehind : public QObject {
    Q_OBJECT

private slots:
    void a_left_page_keeps_only_its_frame_data();
    void a_left_page_keeps_only_its_frame();
};

void TestPagesLeftBehind::a_left_page_keeps_only_its_frame_data()
{
    QTest::addColumn<QString>("home_button");
    QTest::addColumn<QString>("manifest_path");
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("title");

    const QString profiles = QStringLiteral("/attachments/profiles/manifest.json");
    const QString icons = QStringLiteral("/attachments/icons/manifest.json");
    QTest::newRow("realistic profiles")
        << QStringLiteral("Install Profiles") << profiles
        << sample("realistic-profiles-manifest.json") << 144 << QStringLiteral("Install Profiles");
    QTest::newRow("realistic icon packs")
        << QStringLiteral("Install Icon Packs") << icons << sample("realistic-icons-manifest.json")
        << 40 << QStringLiteral("Install Icons Pack");
    QTest::newRow("10,000 profiles")
        << QStringLiteral("Install Profiles") << profiles << many_profiles(10000) << 9986
        << QStringLiteral("Install Profiles");
    QTest::newRow("10,000 icon packs")
        << QStringLiteral("Install Icon Packs") << icons << many_icon_packs(10000) << 10000
        << QStringLiteral("Install Icons Pack");
}

void TestPagesLeftBehind::a_left_page_keeps_only_its_frame()
{
    QFETCH(QString, home_button);
    QFETCH(QString, manifest_path);
    QFETCH(QByteArray, manifest);
    QFETCH(int, entries);
    QFETCH(QString, title);
    QVERIFY(!manifest.isEmpty());

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    OpenStandIn open(temp.path());
    TestServer server;
    QVERIFY2(server.ready(), "the content server fixture is not running");
    server.serve(manifest_path, manifest);
    App window(catalogue_environment(server, temp.path(), open));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A visit: the page, then "< Back" to a new Home page. What a left page
    // lets go of goes once the click that left it is over.
    const auto visit = [&window, &home_button] {
        CLICK_BUTTON(window, home_button);
        CLICK_BUTTON(window, QStringLiteral("< Back"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    CLICK_BUTTON(window, home_button);
    QWidget* page = current_page(window);
    QCOMPARE(page->findChildren<NameButton*>().size(), entries);
    CLICK_BUTTON(window, QStringLiteral("< Back"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::optional<qint64> after_one_visit = heap_in_use();

    // Still in the stack, hidden, with its header, and nothing it listed.
    QCOMPARE(page_at(window, 1), page);
    QVERIFY(!page->isVisible());
    QVERIFY(page->findChildren<NameButton*>().isEmpty());
    const QStringList left = texts_in_reading_order(page);
    QCOMPARE(left, (QStringList{QStringLiteral("< Back"), title}));

    for (int visits = 2; visits <= 20 && !QTest::currentTestFailed(); ++visits)
        visit();
    if (QTest::currentTestFailed())
        return;
    // The first Home page, then a page and a new Home page for each visit.
    QCOMPARE(page_count(window), 41);
    for (int index = 1; index < 40; index += 2)
        QVERIFY(page_at(window, index)->findChildren<NameButton*>().isEmpty());

    // Each visit used to keep its page whole: about 150 MiB for 10,000 entries
    // and 3 MiB for the realistic profiles. What the frames left behind keep is
    // a small part of a mebibyte in all.
    if (after_one_visit) {
        const qint64 kept = *heap_in_use() - *after_one_visit;
        qInfo("heap in use after 20 visits: %+.2f MiB against one visit",
              static_cast<double>(kept) / (1024.0 * 1024.0));
        QVERIFY2(kept < 6 * 1024 * 1024, qPrintable(QString::number(kept)));
    }
}

QTEST_MAIN(TestPagesLeftBehind)
#include "tst_pages_left_behind.moc"
