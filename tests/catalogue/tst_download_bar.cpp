/*
 * Tests a download progress bar by its pixels, by the line of text it reports and by the
 * accessibility events it sends. Before each data row init() builds a new page with the bar in it,
 * and cleanup() destroys both, so no row starts from another's state. The tests drive the bar
 * through show_status() alone, with rows from their _data() functions. One grabs an image and
 * measures colours and lengths, one sets the bar to chosen widths and matches the line against
 * patterns, and one plays a whole download and compares the recorded events with the expected
 * ones.
 */
#include "app/shared/StyleSheet.h"
#include "catalogue/DownloadProgress.h"
#include "support/AccessibleEvents.h"

#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

// Lets a QVariant carry the two enums, which the test tables' columns and QFETCH rely on.
Q_DECLARE_METATYPE(DownloadStage)
Q_DECLARE_METATYPE(DownloadEnd)

// The download bar as a page shows it, on the window's style sheet: what it
// reads at every width, how it looks, and what a screen reader is told.
class TestDownloadBar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void the_line_reads_on_the_page_beside_the_bar_data();
    void the_line_reads_on_the_page_beside_the_bar();
    void the_name_gives_way_first_data();
    void the_name_gives_way_first();
    void told_only_what_changed_data();
    void told_only_what_changed();

private:
    std::unique_ptr<QWidget> page;
    // Owned by `page` as its child widget, also after a test takes it out of the layout. The
    // pointer is stale from cleanup() until the next init().
    DownloadProgress* bar = nullptr;
};

namespace {

const QString profile = QStringLiteral("Modeling XL");
const QString shared_file = QStringLiteral("profile_2.streamDeckProfile");
// Byte counts named after their size to two decimals: 12782141 / 1048576 is 12.19 and 30000000 /
// 1048576 is 28.61. The widths and patterns below depend on those digits.
constexpr qint64 mib_12_19 = 12782141;
constexpr qint64 mib_28_61 = 30000000;

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. The sRGB channels have
// to be made linear before they are weighted.
double luminance(QColor colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// WCAG's contrast ratio, the same whichever colour comes first: 1 for equal colours, and (1 +
// 0.05) / (0 + 0.05) = 21 for black and white.
double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace

void TestDownloadBar::init()
{
    page = std::make_unique<QWidget>();
    page->setStyleSheet(app_style_sheet);
    // Made without a parent; adding it to the page's layout on the next line hands it to the page,
    // which then deletes it.
    bar = new DownloadProgress;
    (new QVBoxLayout(page.get()))->addWidget(bar);
    page->resize(700, 100);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
}

void TestDownloadBar::cleanup()
{
    page.reset();
}

void TestDownloadBar::the_line_reads_on_the_page_beside_the_bar_data()
{
    QTest::addColumn<DownloadStage>("stage");
    QTest::addColumn<DownloadEnd>("end");
    QTest::addColumn<int>("percent");
    // A download that has not ended has no outcome yet, so `failed` only fills the column in this
    // row and the next.
    QTest::newRow("receiving, under half") << DownloadStage::receiving << DownloadEnd::failed << 42;
    QTest::newRow("handing over, a full bar")
        << DownloadStage::handing_over << DownloadEnd::failed << 100;
    QTest::newRow("saved and handed over")
        << DownloadStage::ended << DownloadEnd::handed_over << 100;
}

// The line is the page's text on the page's background (at least 4.5:1); the
// bar below it is two colours only, no text on it, the fill at least 3:1
// against the track and as long as the share received.
void TestDownloadBar::the_line_reads_on_the_page_beside_the_bar()
{
    QFETCH(DownloadStage, stage);
    QFETCH(DownloadEnd, end);
    QFETCH(int, percent);
    // The later stages are reached from a bar at 1 of 2, that is 50 percent, so the full bar
    // checked below has to come from the second report.
    if (stage != DownloadStage::receiving)
        bar->show_status(profile, shared_file, 1, 2, DownloadStage::receiving);
    // For 42 percent this is 12600000 of 30000000 bytes, with nothing lost in the division. The
    // product with 100 is 3000000000, too large for 32 bits, which qint64 holds.
    bar->show_status(profile, shared_file, mib_28_61 * percent / 100, mib_28_61, stage, end);
    QCOMPARE(bar->value(), percent);
    // RGB32 has no transparency, so its pixels compare equal to the opaque value that
    // QColor::rgb() gives.
    const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Has to be exactly the page colour in app_style_sheet, as the pixels are compared for
    // equality, without tolerance.
    const QColor background(0x3f, 0x3f, 0x3f);

    // The bar: the rows at the foot without the page's background in them.
    int bar_top = image.height();
    const auto row_has_background = [&](int y) {
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == background.rgb())
                return true;
        return false;
    };
    // Goes up from the last row and stops at the first one with a background pixel. The bar
    // therefore has to cover the full width: a single background pixel at its side would end it
    // there.
    while (bar_top > 0 && !row_has_background(bar_top - 1))
        --bar_top;
    QVERIFY2(image.height() - bar_top >= 4, "no bar at the foot");
    QSet<QRgb> bar_colours;
    for (int y = bar_top; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            bar_colours << image.pixel(x, y);
    // A full bar has no track left, hence one colour. Text on the bar or a blended edge would add
    // more and fail here.
    QCOMPARE(bar_colours.size(), percent == 100 ? 1 : 2);
    // The fill starts at the left, so the bottom left pixel has its colour, and the run of equal
    // pixels from there is its length.
    const QColor fill = QColor(image.pixel(0, image.height() - 1));
    int filled = 0;
    while (filled < image.width() && image.pixel(filled, image.height() - 1) == fill.rgb())
        ++filled;
    // The division rounds down, so one percent of slack is allowed. In a bar 600 pixels wide, 250
    // filled pixels give 41 and pass for 42 percent, while 240 give 40 and fail.
    QVERIFY2(qAbs(filled * 100 / image.width() - percent) <= 1,
             qPrintable(QString::number(filled)));
    if (percent < 100) {
        const QColor track = QColor(image.pixel(image.width() - 1, image.height() - 1));
        QVERIFY2(contrast(fill, track) >= 3.0, qPrintable(QString::number(contrast(fill, track))));
    }

    // The line: above the bar, on the page's background, its text at its
    // strongest (a glyph's core) at least 4.5:1 against it.
    double strongest = 0;
    int text_pixels = 0;
    for (int y = 0; y < bar_top; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour(image.pixel(x, y));
            if (colour == background)
                continue;
            // Counted so that a missing line is reported as such; otherwise `strongest` would stay
            // 0 and look like text that is too pale.
            ++text_pixels;
            strongest = qMax(strongest, contrast(colour, background));
        }
    QVERIFY2(text_pixels > 50, "no text above the bar");
    QVERIFY2(strongest >= 4.5, qPrintable(QString::number(strongest)));
}

void TestDownloadBar::the_name_gives_way_first_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<DownloadStage>("stage");
    // The bar as wide as this text, less `short_by` pixels.
    QTest::addColumn<QString>("width_of");
    QTest::addColumn<int>("short_by");
    QTest::addColumn<QString>("reads"); // a pattern; "<" and ">" stand for the sizes' forms

    const QString full = QStringLiteral("Downloading Modeling XL (profile_2.streamDeckProfile): "
                                        "12.19 MiB of 28.61 MiB");
    QTest::newRow("room for all: the entry and its shared file's name")
        << profile << DownloadStage::receiving << full << 0
        << QStringLiteral("^Downloading Modeling XL \\(profile_2\\.streamDeckProfile\\): <$");
    QTest::newRow("a pixel short: the file's name goes first")
        << profile << DownloadStage::receiving << full << 1
        << QStringLiteral("^Downloading Modeling XL: <$");
    // One pixel less than the line without the file's name. The pattern wants the ellipsis inside
    // the name, with its first and last letters kept, and [^:]* cannot run past the colon into the
    // sizes.
    QTest::newRow("then the entry's name is elided, the sizes whole")
        << profile << DownloadStage::receiving
        << QStringLiteral("Downloading Modeling XL: 12.19 MiB of 28.61 MiB") << 1
        << QStringLiteral("^Downloading M[^:]*\u2026[^:]*L: <$");
    QTest::newRow("narrow: the sizes' shorter form")
        << profile << DownloadStage::receiving
        << QStringLiteral("Downloading Model\u2026: 12.19 MiB of 28.61 MiB") << 2
        << QStringLiteral("^Downloading M[^:]*: >$");
    // Wide enough for a name of three letters, yet the pattern wants none: a name that would be
    // cut to so little is left out whole.
    QTest::newRow("narrower: the stage and the sizes, no name")
        << profile << DownloadStage::receiving
        << QStringLiteral("Downloading Abc: 12.19 of 28.61 MiB") << 0
        << QStringLiteral("^Downloading >$");
    QTest::newRow("narrowest: the sizes alone, whole")
        << profile << DownloadStage::receiving << QStringLiteral("Downloading 12.19 of 28.61 MiB")
        << 1 << QStringLiteral("^>$");
    QTest::newRow("a pack's file that only adds an ending is left out")
        << QStringLiteral("Slow Pack") << DownloadStage::receiving << full << 0
        << QStringLiteral("^Downloading Slow Pack: <$");
    QTest::newRow("handing over, room for all")
        << profile << DownloadStage::handing_over
        << QStringLiteral("Opening Modeling XL (profile_2.streamDeckProfile) in the Stream Deck "
                          "app\u2026")
        << 0
        << QStringLiteral(
               "^Opening Modeling XL \\(profile_2\\.streamDeckProfile\\) in the Stream Deck "
               "app\u2026$");
    QTest::newRow("handing over, narrowest: the stage alone")
        << profile << DownloadStage::handing_over << QStringLiteral("Opening in Stream Deck\u2026")
        << 0 << QStringLiteral("^Opening in Stream Deck\u2026$");
}

// The line always fits the bar. The name gives way first, the file's part of
// it before the entry's; the stage and the sizes always show whole.
void TestDownloadBar::the_name_gives_way_first()
{
    QFETCH(QString, entry);
    QFETCH(DownloadStage, stage);
    QFETCH(QString, width_of);
    QFETCH(int, short_by);
    QFETCH(QString, reads);
    const QLocale locale;
    const QString so_far = locale.formattedDataSize(mib_12_19);
    const QString whole = locale.formattedDataSize(mib_28_61);
    const QString sizes = so_far + QStringLiteral(" of ") + whole;
    // Keeps what comes before the first space of the first size: "12.19 MiB" becomes "12.19",
    // which gives "12.19 of 28.61 MiB".
    const QString short_sizes = so_far.section(u' ', 0, 0) + QStringLiteral(" of ") + whole;
    // For any other entry the file is its name plus an ending, such as "Slow
    // Pack.streamDeckIconPack", which tells the user nothing new.
    const QString file =
        entry == profile ? shared_file : entry + QStringLiteral(".streamDeckIconPack");

    const int width = bar->fontMetrics().horizontalAdvance(width_of) - short_by;
    // Out of the layout, the bar gets its width from here alone. The margins are added on the next
    // line so that the room for the text, not the whole widget, is `width` pixels.
    page->layout()->removeWidget(bar);
    bar->setFixedWidth(width + bar->contentsMargins().left() + bar->contentsMargins().right());
    bar->show_status(entry, file, mib_12_19, mib_28_61, stage);
    const QString line = bar->shown_line();
    QString pattern = reads;
    // The sizes are escaped because their dots would otherwise match any character.
    pattern.replace(u'<', QRegularExpression::escape(sizes))
        .replace(u'>', QRegularExpression::escape(short_sizes));
    QVERIFY2(QRegularExpression(pattern).match(line).hasMatch(), qPrintable(line));
    QVERIFY2(bar->fontMetrics().horizontalAdvance(line) <= bar->contentsRect().width(),
             qPrintable(line));
}

void TestDownloadBar::told_only_what_changed_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("descriptions");
    QTest::newRow("saved and handed over")
        << true
        << QStringList{QStringLiteral("Downloading"),
                       QStringLiteral("Saved, opening in the Stream Deck app"),
                       QStringLiteral("Saved and handed to the Stream Deck app")};
    // Goes straight from receiving to the end, so no description of the opening stage is expected.
    QTest::newRow("failed half way")
        << false << QStringList{QStringLiteral("Downloading"), QStringLiteral("Download failed")};
}

// Hundreds of reports of a download in small steps (as curl gives them): the
// name is told once, the value
// as the percent moves, the stage as it changes; the end is told while the bar
// still shows, and the bar goes a while later.
void TestDownloadBar::told_only_what_changed()
{
    QFETCH(bool, saved);
    QFETCH(QStringList, descriptions);
    // Has to exist before the first report, which is the one that brings the name and the first
    // description.
    AccessibleEvents events;
    const qint64 total = 4000;
    // Steps of 10 bytes out of 4000: 400 reports reach the total, 200 stop at half.
    const int reports = saved ? 400 : 200;
    for (int report = 0; report <= reports; ++report)
        bar->show_status(profile, shared_file, report * 10, total, DownloadStage::receiving);
    // The later stages come with sizes of 0. The expected values below are built from the
    // receiving reports alone, so these zeros must not be told as a fall in the value.
    if (saved)
        bar->show_status(profile, shared_file, 0, 0, DownloadStage::handing_over);
    bar->show_status(profile, shared_file, 0, 0, DownloadStage::ended,
                     saved ? DownloadEnd::handed_over : DownloadEnd::failed);

    QCOMPARE(events.texts(bar, QAccessible::NameChanged),
             QStringList{QStringLiteral("Modeling XL (profile_2.streamDeckProfile)")});
    QCOMPARE(events.texts(bar, QAccessible::DescriptionChanged), descriptions);
    // Rebuilds the values by the same whole-number percent. Reports 0 to 3 give 0 and report 4
    // gives 1, so 401 reports leave 101 values, and 201 leave 51. On the empty list value(-1)
    // gives an empty string, so the first "0" is added.
    QStringList values;
    for (int report = 0; report <= reports; ++report) {
        const QString percent = QString::number(report * 10 * 100 / total);
        if (values.value(values.size() - 1) != percent)
            values << percent;
    }
    QCOMPARE(events.texts(bar, QAccessible::ValueChanged), values);
    // The visibility kept with the event is that of the moment it was sent: the end has to be told
    // while the bar still shows.
    QVERIFY(events.of(bar, QAccessible::DescriptionChanged).constLast().object_visible);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->shown_line().startsWith(saved ? QStringLiteral("Saved Modeling XL")
                                               : QStringLiteral("Could not download Modeling XL")));
    // The bar hides by itself after end_shown_ms; the 2000 ms on top are slack for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), DownloadProgress::end_shown_ms + 2000);
}

QTEST_MAIN(TestDownloadBar)
#include "tst_download_bar.moc"
