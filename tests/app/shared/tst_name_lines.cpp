#include "app/shared/NameLines.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

#include <functional>

// A name broken into a button's lines from one shaping: at every width it
// must break where Qt's own layout breaks it, and cut its last line as
// QFontMetrics::elidedText cuts the rest. Qt's layout also counts, at some
// places, how far a last glyph's ink reaches past its advance: where that
// moves a break, the lines must be Qt's at a width a pixel or two away.
class TestNameLines : public QObject {
    Q_OBJECT

private slots:
    void breaks_as_qt_lays_it_out_at_every_width_data();
    void breaks_as_qt_lays_it_out_at_every_width();
    // The lines painted from the one shaping: each pixel as QPainter draws
    // the line's text shaped on its own, placed as a button centres it and as
    // a label sets it at its top left.
    void paints_each_line_as_qt_draws_its_text_data();
    void paints_each_line_as_qt_draws_its_text();
    void a_name_that_fits_is_one_line();
    // A text shaped once for the program's run is the same text, in the same
    // font, at the same resolution; a few are kept.
    void shared_lines_follow_the_text_its_font_and_resolution();
};

namespace {

constexpr int most_lines = 3;

// What Qt makes of the name at `width`: its layout's lines, the third the
// elided rest of the name.
NameLines::Lines laid_out_by_qt(const QString& text, const QFont& font, int width)
{
    NameLines::Lines expected;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (expected.lines.size() == most_lines - 1) {
            const QString rest = text.mid(line.textStart()).trimmed();
            expected.lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            expected.cut = expected.lines.last() != rest;
            break;
        }
        expected.lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return expected;
}

QFont bold(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

} // namespace

void TestNameLines::paints_each_line_as_qt_draws_its_text_data()
{
    breaks_as_qt_lays_it_out_at_every_width_data();
}

void TestNameLines::paints_each_line_as_qt_draws_its_text()
{
    QFETCH(QString, name);
    QFETCH(QFont, font);
    const NameLines lines(name, font, nullptr);
    const Qt::LayoutDirection direction = name.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int spacing = QFontMetrics(font).lineSpacing();
    const auto painted = [&](const QRect& room, const std::function<void(QPainter&)>& paint) {
        QImage image(room.size() + QSize(8, 8), QImage::Format_ARGB32);
        image.fill(QColor(0x3f, 0x3f, 0x3f));
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(0xE5, 0xE5, 0xE5));
        paint(painter);
        return image;
    };
    const auto drawn_by_qt = [&](const QRect& room, const QString& line, Qt::Alignment alignment) {
        return painted(room, [&](QPainter& painter) {
            QTextOption option(alignment);
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(direction);
            painter.drawText(QRectF(room), line, option);
        });
    };
    int from_shaping = 0;
    int shaped_alone = 0;
    for (int width = 12; width <= qCeil(lines.whole_width()) + 4; width += 3) {
        const NameLines::Lines broken = lines.at(width, most_lines);
        for (qsizetype index = 0; index < broken.lines.size(); ++index) {
            // A room wider and taller than the line, so that placing it counts.
            const QRect room(4, 4, width + 9, spacing + 3);
            for (const Qt::Alignment alignment :
                 {Qt::Alignment(Qt::AlignCenter), Qt::AlignLeft | Qt::AlignTop}) {
                bool drawn = false;
                const QImage ours = painted(room, [&](QPainter& painter) {
                    drawn = lines.draw(painter, broken, index, room, alignment, direction);
                });
                if (!drawn) {
                    ++shaped_alone;
                    continue;
                }
                ++from_shaping;
                QVERIFY2(ours == drawn_by_qt(room, broken.lines.at(index), alignment),
                         qPrintable(QStringLiteral("line %1 \"%2\" at %3 px")
                                        .arg(index)
                                        .arg(broken.lines.at(index))
                                        .arg(width)));
            }
        }
        // A painter in the other reading direction lays the line out anew.
        QImage unused(8, 8, QImage::Format_ARGB32);
        QPainter other(&unused);
        QVERIFY(!lines.draw(other, broken, 0, QRectF(0, 0, 8, 8), Qt::AlignLeft,
                            direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight));
    }
    // Each row paints some of its lines from its shaping, apart from the name
    // Qt lays out itself.
    QVERIFY2(from_shaping > 0 ||
                 QTest::currentDataTag() == QByteArray("Latin with an Arabic phrase"),
             qPrintable(
                 QStringLiteral("%1 drawn, %2 shaped alone").arg(from_shaping).arg(shaped_alone)));
    if (QTest::currentDataTag() == QByteArray("Latin with an Arabic phrase"))
        QCOMPARE(from_shaping, 0);

    // A name that fits is one line, painted from its shaping too, unless spaces
    // at its ends count in its place or it mixes reading directions.
    const NameLines::Lines whole = lines.whole_line();
    QCOMPARE(whole.lines, QStringList{name});
    const bool shaped_whole =
        QTest::currentDataTag() != QByteArray("Latin with an Arabic phrase") &&
        QTest::currentDataTag() != QByteArray("spaces around and between");
    const QRect wide(4, 4, qCeil(lines.whole_width()) + 21, spacing + 3);
    for (const Qt::Alignment alignment :
         {Qt::Alignment(Qt::AlignCenter), Qt::AlignLeft | Qt::AlignTop}) {
        bool drawn = false;
        const QImage ours = painted(wide, [&](QPainter& painter) {
            drawn = lines.draw(painter, whole, 0, wide, alignment, direction);
        });
        QCOMPARE(drawn, shaped_whole);
        if (!drawn)
            continue;
        QVERIFY(ours == drawn_by_qt(wide, name, alignment));
    }
}

void TestNameLines::breaks_as_qt_lays_it_out_at_every_width_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QFont>("font");
    const QFont plain = QFont();
    QTest::newRow("words")
        << QStringLiteral("Modeling Stream Deck workflow 2: retopology, UV unwrapping, and baking")
        << plain;
    QTest::newRow("words, large and bold")
        << QStringLiteral("Vantorix Icon Pack 17: Light edition for Blender 4") << bold(18);
    QTest::newRow("one word longer than a line")
        << QStringLiteral("Supercalifragilistic_expialidocious_without_a_single_space_in_it")
        << plain;
    QTest::newRow("a long word after short ones")
        << QStringLiteral("UV and retopology_with_a_very_long_word_that_runs_on and more") << plain;
    QTest::newRow("spaces around and between")
        << QStringLiteral("  Spaced   out   shading   presets  ") << plain;
    QTest::newRow("Japanese, no spaces")
        << QStringLiteral("モデリング作業を高速化するショートカット集") << plain;
    QTest::newRow("Arabic") << QStringLiteral("اختصارات النمذجة السريعة للمحترفين") << plain;
    QTest::newRow("Arabic, one long word")
        << QStringLiteral("اختصاراتالنمذجةالسريعةللمحترفيناختصاراتالنمذجة") << bold(16);
    QTest::newRow("colour emoji") << QStringLiteral("🎨 Colour grading & look development 🎬")
                                  << plain;
    QTest::newRow("combining marks and a dash")
        << QStringLiteral("N\u0303andu\u0301 — viewport shading presets (advanced)") << plain;
    // Mixed reading directions: a line's parts are reordered, so Qt lays it out.
    QTest::newRow("Latin with an Arabic phrase")
        << QStringLiteral("Icon Pack حزمة الأيقونات الداكنة for Blender 4") << plain;
    QTest::newRow("digits and brackets")
        << QStringLiteral("Pack 2024 (v1.2.3) [XL, 32 keys] for Blender 4.2") << bold(14);
}

void TestNameLines::breaks_as_qt_lays_it_out_at_every_width()
{
    QFETCH(QString, name);
    QFETCH(QFont, font);
    const NameLines lines(name, font, nullptr);
    QVERIFY2(qAbs(lines.whole_width() - QFontMetricsF(font).horizontalAdvance(name)) < 0.5,
             qPrintable(QString::number(lines.whole_width())));
    const auto same = [](const NameLines::Lines& one, const NameLines::Lines& other) {
        return one.lines == other.lines && one.cut == other.cut;
    };
    int cut_widths = 0;
    int off_by_a_glyph_edge = 0;
    for (int width = 12; width <= qCeil(lines.whole_width()) + 4; ++width) {
        const NameLines::Lines expected = laid_out_by_qt(name, font, width);
        const NameLines::Lines broken = lines.at(width, most_lines);
        bool near = same(broken, expected);
        if (!near) {
            ++off_by_a_glyph_edge;
            for (const int nearby : {width - 2, width - 1, width + 1, width + 2})
                near = near || same(broken, laid_out_by_qt(name, font, nearby));
        }
        QVERIFY2(near, qPrintable(QStringLiteral("at %1 px: [%2]%3, Qt: [%4]%5")
                                      .arg(width)
                                      .arg(broken.lines.join(QStringLiteral("|")),
                                           broken.cut ? QStringLiteral(" cut") : QString(),
                                           expected.lines.join(QStringLiteral("|")),
                                           expected.cut ? QStringLiteral(" cut") : QString())));
        cut_widths += broken.cut ? 1 : 0;
    }
    const int widths = qCeil(lines.whole_width()) + 4 - 12 + 1;
    QVERIFY2(off_by_a_glyph_edge * 10 <= widths,
             qPrintable(QStringLiteral("%1 of %2 widths").arg(off_by_a_glyph_edge).arg(widths)));
    // The sweep reached both the cut names and the whole ones.
    QVERIFY(cut_widths > 0);
    QCOMPARE(lines.at(qCeil(lines.whole_width()) + 4, most_lines).lines.size(), 1);
}

void TestNameLines::a_name_that_fits_is_one_line()
{
    const QString name = QStringLiteral("Edit");
    const NameLines lines(name, QFont(), nullptr);
    const NameLines::Lines broken = lines.at(qCeil(lines.whole_width()), most_lines);
    QCOMPARE(broken.lines, QStringList{name});
    QVERIFY(!broken.cut);
}

void TestNameLines::shared_lines_follow_the_text_its_font_and_resolution()
{
    const QString text = QStringLiteral("Install profiles that are compatible with the plugin.");
    QFont font;
    font.setPointSize(10);
    QImage screen(4, 4, QImage::Format_ARGB32);
    QImage sharper = screen;
    sharper.setDotsPerMeterX(screen.dotsPerMeterX() * 2);
    sharper.setDotsPerMeterY(screen.dotsPerMeterY() * 2);

    const auto first = NameLines::shared(text, font, &screen);
    QCOMPARE(NameLines::shared(text, font, &screen), first);
    QVERIFY(NameLines::shared(text + u'!', font, &screen) != first);
    QFont bold_font = font;
    bold_font.setBold(true);
    const auto bolder = NameLines::shared(text, bold_font, &screen);
    QVERIFY(bolder != first);
    QVERIFY(bolder->whole_width() > first->whole_width());
    // A font set in points measures twice as wide at twice the resolution.
    const auto twice = NameLines::shared(text, font, &sharper);
    QVERIFY(twice != first);
    QVERIFY(qAbs(twice->whole_width() - 2 * first->whole_width()) < 0.1 * first->whole_width());
    // Still kept after three others...
    QCOMPARE(NameLines::shared(text, font, &screen), first);
    // ...but not after as many others as are kept.
    for (int other = 0; other < 4; ++other)
        NameLines::shared(text + QString::number(other), font, &screen);
    QVERIFY(NameLines::shared(text, font, &screen) != first);
}

QTEST_MAIN(TestNameLines)
#include "tst_name_lines.moc"
