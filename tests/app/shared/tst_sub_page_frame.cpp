/*
 * Checks how tall a SubPageFrame's description label says it is and how tall it paints. Each test
 * builds a frame, shows it, waits until it is exposed, then finds the label by its text. One test
 * changes the label's font and then its text at a fixed width; the other runs per data row,
 * compares the label with a plain QLabel, then scans a grabbed picture of it for ink.
 */
#include "app/shared/SubPageFrame.h"

#include <QLabel>
#include <QTest>

// The sub-page's description keeps the heights a layout asked for, and
// answers anew once its text or its font is another.
class TestSubPageFrame : public QObject {
    Q_OBJECT

private slots:
    void the_description_is_measured_anew_when_it_changes();
    void the_description_is_as_tall_as_the_lines_it_paints_data();
    void the_description_is_as_tall_as_the_lines_it_paints();
};

namespace {

// Matches the whole text exactly, so it must be called before a test changes that text; null when
// no label has it. The frame keeps ownership.
QLabel* description_of(const SubPageFrame& frame, const QString& description)
{
    for (QLabel* label : frame.findChildren<QLabel*>())
        if (label->text() == description)
            return label;
    return nullptr;
}

const QString install_description =
    QStringLiteral("After the Icons Pack is downloaded, the installation process for the Stream "
                   "Deck app icons will begin automatically. The Icons Pack will be saved in the "
                   "Downloads folder.");

} // namespace

void TestSubPageFrame::the_description_is_measured_anew_when_it_changes()
{
    const QString description = QStringLiteral(
        "After the Icons Pack is downloaded, the installation process for the Stream "
        "Deck app icons will begin automatically.");
    SubPageFrame frame(QStringLiteral("Install Icons Pack"), SubPageFrame::TitleStyle::plain,
                       description);
    frame.resize(400, 500);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QLabel* text = description_of(frame, description);
    QVERIFY(text);
    const int width = 300;
    const int before = text->heightForWidth(width);
    // The same question twice, with nothing changed between, must get the same answer.
    QCOMPARE(text->heightForWidth(width), before);

    QFont larger = text->font();
    // QFontInfo gives the size really in use; QFont::pixelSize() is -1 for a font set in points,
    // and doubling that would be no size.
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
    text->setFont(larger);
    const int in_the_larger_font = text->heightForWidth(width);
    QVERIFY2(in_the_larger_font > before,
             qPrintable(QStringLiteral("%1 then %2").arg(before).arg(in_the_larger_font)));

    const QSize preferred_in_the_larger_font = text->sizeHint();
    text->setText(description + u' ' + description);
    QVERIFY(text->heightForWidth(width) > in_the_larger_font);
    QVERIFY(text->sizeHint() != preferred_in_the_larger_font);
    QVERIFY(text->minimumSizeHint().isValid());
}

void TestSubPageFrame::the_description_is_as_tall_as_the_lines_it_paints_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    // Three widths in two directions make six rows.
    for (const int width : {240, 400, 700})
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
            QTest::addRow("%d px, %s", width,
                          direction == Qt::LeftToRight ? "left to right" : "right to left")
                << width << direction;
}

// Its last line is painted at its foot, whole, at every width: nothing is cut
// off below, and no line's room is left empty. It measures as a plain QLabel
// of the same text measures.
void TestSubPageFrame::the_description_is_as_tall_as_the_lines_it_paints()
{
    QFETCH(int, width);
    QFETCH(Qt::LayoutDirection, direction);
    SubPageFrame frame(QStringLiteral("Install Icons Pack"), SubPageFrame::TitleStyle::plain,
                       install_description);
    frame.setLayoutDirection(direction);
    frame.resize(width, 500);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QLabel* text = description_of(frame, install_description);
    QVERIFY(text);
    QTRY_VERIFY(text->width() > 0);
    QCOMPARE(text->height(), text->heightForWidth(text->width()));
    QLabel plain(install_description);
    plain.setWordWrap(true);
    plain.setAlignment(text->alignment());
    plain.setFont(text->font());
    plain.setLayoutDirection(direction);
    // A word-wrapped QLabel limits its preferred width by its maximum width, so the size hints
    // compare only if both share it.
    plain.setMaximumWidth(text->maximumWidth());
    // For a label 360 wide this asks at 360, 180 and 397, so widths it was never laid out at are
    // compared too.
    for (const int asked : {text->width(), text->width() / 2, text->width() + 37})
        QCOMPARE(text->heightForWidth(asked), plain.heightForWidth(asked));
    QCOMPARE(text->sizeHint(), plain.sizeHint());
    QCOMPARE(text->minimumSizeHint(), plain.minimumSizeHint());

    const QImage painted = text->grab().toImage();
    // The corner pixel stands for the background; any pixel of another colour counts as ink.
    const QColor background = painted.pixelColor(0, 0);
    // Stays -1 if nothing is painted, which fails the check against the last line below.
    int lowest_ink = -1;
    int ink_rows = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixelColor(x, y) != background) {
                lowest_ink = y;
                ++ink_rows;
                // One inked pixel settles a row, so each row counts once.
                break;
            }
    // With a height of 80 and a spacing of 20, the lowest ink must lie in rows 61 to 79.
    const int spacing = text->fontMetrics().lineSpacing();
    QVERIFY2(
        lowest_ink > text->height() - spacing && lowest_ink < text->height(),
        qPrintable(QStringLiteral("ink down to %1 in %2 px").arg(lowest_ink).arg(text->height())));
    // At a height of 80, at least 41 rows need ink, so a last line painted alone is not enough.
    QVERIFY(ink_rows > text->height() / 2);
}

QTEST_MAIN(TestSubPageFrame)
#include "tst_sub_page_frame.moc"
