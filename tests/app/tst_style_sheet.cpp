#include "app/App.h"
#include "app/shared/NameButton.h"

#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Every rule of the window's style sheet, as it resolves on a widget of each kind
// and object name inside the window, or as it is painted in each state.
class TestStyleSheet : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fonts_data();
    void fonts();
    void colours_as_painted_data();
    void colours_as_painted();
    void large_title_is_underlined();
    void the_back_link_reads_from_the_left();
    void a_focused_button_is_marked_data();
    void a_focused_button_is_marked();
    void a_name_wrapped_inside_the_padding_gets_room_for_its_lines();

private:
    // A widget of the given kind and object name, styled as the window styles it.
    template <typename Widget> Widget* styled(const QString& object_name, const QString& text)
    {
        auto* widget = new Widget(text, host);
        widget->setObjectName(object_name);
        host->layout()->addWidget(widget);
        host->layout()->activate();
        widget->show();
        widget->ensurePolished();
        return widget;
    }
    QWidget* styled_widget(const QString& kind, const QString& object_name)
    {
        if (kind == QLatin1String("label"))
            return styled<QLabel>(object_name, QStringLiteral("Sample text"));
        return styled<QPushButton>(object_name, QStringLiteral("Sample text"));
    }

    std::unique_ptr<App> app;
    QWidget* host = nullptr;
};

namespace {

// How many pixels of the picture are exactly this colour.
int pixels_of(const QImage& picture, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

// The contrast of two colours as WCAG reckons it, from 1:1 to 21:1.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace

void TestStyleSheet::init()
{
    app = std::make_unique<App>(AppEnvironment(std::nullopt, System::other));
    // Inside the window, so that the window's sheet is the one that applies.
    host = new QWidget(app.get());
    new QVBoxLayout(host);
    host->setGeometry(0, 0, 400, 400);
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
}

void TestStyleSheet::cleanup()
{
    app.reset();
    host = nullptr;
}

void TestStyleSheet::fonts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("object_name");
    QTest::addColumn<int>("pixel_size");
    QTest::addColumn<bool>("bold");
    QTest::newRow("label") << QStringLiteral("label") << QString() << 14 << false;
    QTest::newRow("label_large") << QStringLiteral("label") << QStringLiteral("label_large") << 16
                                 << true;
    QTest::newRow("button") << QStringLiteral("button") << QString() << 12 << true;
    QTest::newRow("button_large") << QStringLiteral("button") << QStringLiteral("button_large")
                                  << 16 << true;
    QTest::newRow("button_link") << QStringLiteral("button") << QStringLiteral("button_link") << 12
                                 << true;
    QTest::newRow("button_alert") << QStringLiteral("button") << QStringLiteral("button_alert")
                                  << 16 << true;
}

void TestStyleSheet::fonts()
{
    QFETCH(QString, kind);
    QFETCH(QString, object_name);
    const QWidget* widget = styled_widget(kind, object_name);
    QTEST(widget->font().pixelSize(), "pixel_size");
    QTEST(widget->font().bold(), "bold");
    QCOMPARE(widget->font().family(), QStringLiteral("Verdana"));
}

void TestStyleSheet::colours_as_painted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("object_name");
    QTest::addColumn<QString>("state"); // "normal", "hover" or "pressed"
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("text");

    const QString label = QStringLiteral("label");
    const QString button = QStringLiteral("button");
    const QString normal = QStringLiteral("normal");
    const QString hover = QStringLiteral("hover");
    const QString pressed = QStringLiteral("pressed");
    const QString window = QStringLiteral("#3f3f3f");
    const QString light = QStringLiteral("#e5e5e5");
    const QString white = QStringLiteral("#ffffff");

    QTest::newRow("label") << label << QString() << normal << window << light;
    QTest::newRow("label_large") << label << QStringLiteral("label_large") << normal << window
                                 << light;
    QTest::newRow("button") << button << QString() << normal << QStringLiteral("#797979") << light;
    QTest::newRow("button, hover")
        << button << QString() << hover << QStringLiteral("#4772b3") << light;
    QTest::newRow("button, pressed")
        << button << QString() << pressed << QStringLiteral("#5782c3") << light;
    QTest::newRow("button_large") << button << QStringLiteral("button_large") << normal
                                  << QStringLiteral("#797979") << light;
    QTest::newRow("button_large, hover")
        << button << QStringLiteral("button_large") << hover << QStringLiteral("#4772b3") << light;
    QTest::newRow("button_link") << button << QStringLiteral("button_link") << normal << window
                                 << QStringLiteral("#74a2ff");
    QTest::newRow("button_link, hover")
        << button << QStringLiteral("button_link") << hover << window << white;
    QTest::newRow("button_link, pressed")
        << button << QStringLiteral("button_link") << pressed << window << white;
    QTest::newRow("button_alert") << button << QStringLiteral("button_alert") << normal
                                  << QStringLiteral("#cc6670") << white;
}

void TestStyleSheet::colours_as_painted()
{
    QFETCH(QString, kind);
    QFETCH(QString, object_name);
    QFETCH(QString, state);
    QFETCH(QString, background);
    QFETCH(QString, text);

    QWidget* widget = styled_widget(kind, object_name);
    if (state == QLatin1String("hover")) {
        // From outside onto the widget, as a pointer moves.
        QTest::mouseMove(host, QPoint(host->width() - 1, host->height() - 1));
        QTest::mouseMove(widget, QPoint(widget->width() / 2, widget->height() / 2));
        QVERIFY(widget->underMouse());
    } else if (state == QLatin1String("pressed"))
        qobject_cast<QPushButton*>(widget)->setDown(true);
    // As it stands in the window, whatever shows through it.
    const QImage picture = host->grab(widget->geometry()).toImage();

    // The ground beside the text (which stands at the left or in the middle),
    // away from rounded corners and borders.
    QCOMPARE(picture.pixelColor(picture.width() - 10, picture.height() / 2).name(), background);
    // The text is drawn in its colour: its solid strokes are exactly that colour.
    QVERIFY2(pixels_of(picture, QColor(text)) >= 10, qPrintable(text));
}

void TestStyleSheet::large_title_is_underlined()
{
    QWidget* plain = styled_widget(QStringLiteral("label"), QString());
    QWidget* large = styled_widget(QStringLiteral("label"), QStringLiteral("label_large"));
    const QImage plain_picture = plain->grab().toImage();
    const QImage large_picture = large->grab().toImage();
    // A light line along the bottom of label_large alone, inside the labels' 2 px margin.
    QCOMPARE(large_picture.pixelColor(large->width() - 10, large->height() - 3).name(),
             QStringLiteral("#e5e5e5"));
    QCOMPARE(large_picture.pixelColor(large->width() - 10, large->height() - 4).name(),
             QStringLiteral("#3f3f3f"));
    QCOMPARE(plain_picture.pixelColor(plain->width() - 10, plain->height() - 3).name(),
             QStringLiteral("#3f3f3f"));
    // Three lines of text high in all: 16 px and 0.5em above and below.
    QVERIFY2(large->height() >= 16 * 2, qPrintable(QString::number(large->height())));
}

// The back link's text stands at its left end, as a link does, however wide the
// button: its painted text lies in the left third.
void TestStyleSheet::the_back_link_reads_from_the_left()
{
    auto* back = styled<QPushButton>(QStringLiteral("button_link"), QStringLiteral("< Back"));
    back->setMinimumWidth(360);
    host->layout()->activate();
    const QImage picture = back->grab().toImage();
    int leftmost = picture.width();
    int rightmost = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            // The link's light blue (#74A2FF), smoothed edges included.
            if (const QColor c = picture.pixelColor(x, y);
                c.alpha() > 0 && c.blue() - c.red() > 60) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    QVERIFY2(rightmost >= 0, "nothing painted");
    QVERIFY2(rightmost < picture.width() / 3, qPrintable(QStringLiteral("text from %1 to %2 of %3")
                                                             .arg(leftmost)
                                                             .arg(rightmost)
                                                             .arg(picture.width())));
}

void TestStyleSheet::a_focused_button_is_marked_data()
{
    QTest::addColumn<QString>("object_name");
    QTest::addColumn<bool>("by_tab");
    for (const bool by_tab : {false, true}) {
        const char* how = by_tab ? ", reached by Tab" : ", focused by the program";
        QTest::addRow("button%s", how) << QString() << by_tab;
        QTest::addRow("button_large%s", how) << QStringLiteral("button_large") << by_tab;
        QTest::addRow("button_alert%s", how) << QStringLiteral("button_alert") << by_tab;
        QTest::addRow("button_link%s", how) << QStringLiteral("button_link") << by_tab;
    }
}

// The focused button stands out from its surroundings by a mark of at least
// 3:1 against the page and against its own fill, and keeps its size. The ring
// is the only mark: reached by Tab, too, nothing is drawn between the ring and
// the name (the style's own focus rectangle, if drawn, would lie there).
void TestStyleSheet::a_focused_button_is_marked()
{
    QFETCH(QString, object_name);
    QFETCH(bool, by_tab);
    app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    auto* button = styled<QPushButton>(object_name, QStringLiteral("Sample text"));
    auto* other = styled<QPushButton>(QString(), QStringLiteral("Elsewhere"));
    other->setFocus();
    const QSize unfocused_size = button->size();
    const QImage unfocused = host->grab(button->geometry()).toImage();
    if (by_tab)
        QTest::keyClick(other, Qt::Key_Backtab);
    else
        button->setFocus();
    QVERIFY(button->hasFocus());
    host->layout()->activate();
    QCOMPARE(button->size(), unfocused_size);
    const QImage focused = host->grab(button->geometry()).toImage();

    const QColor page(QStringLiteral("#3f3f3f"));
    const QPoint edge(1, focused.height() / 2);
    QCOMPARE(unfocused.pixelColor(edge).name(), page.name());
    const QColor mark = focused.pixelColor(edge);
    const QColor fill = focused.pixelColor(focused.width() - 10, focused.height() / 2);
    QVERIFY2(contrast(mark, page) >= 3, qPrintable(mark.name()));
    QVERIFY2(contrast(mark, fill) >= 3, qPrintable(mark.name() + u' ' + fill.name()));

    // Inside the ring, along its left side and the left part of its top, away
    // from the rounded corners and the centred text: the fill alone.
    const int ring = 2;
    const int corner = 8; // the largest radius of the sheet
    for (int y = corner; y < focused.height() - corner; ++y)
        for (int x = ring; x < ring + 6; ++x)
            QVERIFY2(focused.pixelColor(x, y) == fill,
                     qPrintable(QStringLiteral("%1 at %2,%3, fill %4")
                                    .arg(focused.pixelColor(x, y).name())
                                    .arg(x)
                                    .arg(y)
                                    .arg(fill.name())));
    for (int x = corner; x < focused.width() / 5; ++x)
        QVERIFY2(focused.pixelColor(x, ring) == fill,
                 qPrintable(QStringLiteral("%1 at %2,%3, fill %4")
                                .arg(focused.pixelColor(x, ring).name())
                                .arg(x)
                                .arg(ring)
                                .arg(fill.name())));
}

// Between the width a name takes whole and that width with the button's
// padding and margins, the name wraps inside the button: the button is as
// tall as its two lines there, and its neighbour below stays clear of them.
void TestStyleSheet::a_name_wrapped_inside_the_padding_gets_room_for_its_lines()
{
    auto* column = qobject_cast<QVBoxLayout*>(host->layout());
    QVERIFY(column);
    column->setContentsMargins(0, 0, 0, 0);
    const QString name = QStringLiteral("Neon Nights Icon Pack");
    // As the pages make it, with the column's room below it.
    auto* button = new NameButton(name);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(button);
    auto* neighbour = new NameButton(QStringLiteral("Next"));
    neighbour->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(neighbour);
    column->addStretch(1);
    button->show();
    neighbour->show();
    button->ensurePolished();
    const int whole = button->fontMetrics().horizontalAdvance(name);
    const int spacing = button->fontMetrics().lineSpacing();

    // From the name's own width up to where its text area holds it whole.
    int band = 0;
    for (int width = whole;; ++width) {
        host->resize(width, 400);
        column->activate();
        QCOMPARE(button->width(), width);
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        if (room.width() >= whole)
            break;
        ++band;
        const int lines = static_cast<int>(button->shown_lines().size());
        QVERIFY2(lines == 2 && room.height() >= lines * spacing &&
                     neighbour->y() > button->geometry().bottom(),
                 qPrintable(QStringLiteral("at %1 px: %2 lines of %3 px in %4 px")
                                .arg(width)
                                .arg(lines)
                                .arg(spacing)
                                .arg(room.height())));
    }
    // The button's padding and margins, on both sides.
    QVERIFY2(band >= 20, qPrintable(QString::number(band)));
}

QTEST_MAIN(TestStyleSheet)
#include "tst_style_sheet.moc"
