#include "app/shared/SubPageFrame.h"

#include "app/shared/ActionButton.h"
#include "app/shared/HeadingLabel.h"
#include "app/shared/NameLines.h"
#include "app/shared/StyleSheet.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A word-wrapped label no wider than the part of the page one sees. Its height
// is the one it has at the width it is given: a layout asks for the height at
// the width of the whole, however much wider than the label may grow.
// QLabel shapes its text anew at each question, and a layout asks about a few
// widths again and again: the text is shaped once (NameLines) and broken at
// each width, its sizes reckoned as QLabel reckons them, and the lines painted
// as they were measured. The answers are kept until the text, its font or its
// style change.
class VisibleWidthLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        const int text_width = qMin(width, maximumWidth());
        forget_if_changed();
        for (const auto& [asked, height] : heights)
            if (asked == text_width)
                return height;
        if (heights.size() >= 8)
            heights.clear();
        return heights.emplace_back(text_width, size_for(text_width).height()).second;
    }

    QSize sizeHint() const override
    {
        forget_if_changed();
        if (!preferred) {
            // As QLabel chooses it: a line of 80 average characters, or half or
            // a quarter of that where the text then still takes few lines.
            const QFontMetrics metrics = fontMetrics();
            const int around = extra_width();
            const int line = qMin(metrics.averageCharWidth() * 80, maximumWidth()) - around;
            QSize text = text_size(line);
            if (text.height() < 4 * metrics.lineSpacing() && text.width() > line / 2)
                text = text_size(line / 2);
            if (text.height() < 2 * metrics.lineSpacing() && text.width() > line / 4)
                text = text_size(line / 4);
            preferred = (text + QSize(around, extra_height())).expandedTo(minimumSize());
        }
        return *preferred;
    }

    QSize minimumSizeHint() const override
    {
        forget_if_changed();
        if (!least) {
            // Its widest word, and one line's height.
            const QSize one_line = size_for(QWIDGETSIZE_MAX);
            least = QSize(qCeil(lines().widest_word()) + extra_width(),
                          qMin(one_line.height(), sizeHint().height()));
        }
        return *least;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QMargins around(margin(), margin(), margin(), margin());
        QRect room = contentsRect().marginsRemoved(around);
        const int placed =
            QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
        // Where QLabel would start its text: a framed label without an indent
        // of its own is indented by half an "x".
        int indented = indent();
        if (indented < 0 && frameWidth())
            indented = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
        if (indented > 0 && (placed & Qt::AlignLeft))
            room.setLeft(room.left() + indented);
        else if (indented > 0 && (placed & Qt::AlignRight))
            room.setRight(room.right() - indented);
        const QFontMetricsF metrics(font(), this);
        qreal top = 0;
        const NameLines::Lines shown = lines().at(room.width(), every_line);
        // In the pen the style draws a label's text with.
        painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
        for (qsizetype index = 0; index < shown.lines.size(); ++index) {
            const QRect line(room.left(), room.top() + qRound(top), room.width(),
                             qCeil(metrics.height()));
            // From the text's one shaping where the line allows it.
            if (!isEnabled() ||
                !lines().draw(painter, shown, index, line, Qt::Alignment(placed) | Qt::AlignTop,
                              layoutDirection()))
                style()->drawItemText(&painter, line, placed | Qt::AlignTop, palette(), isEnabled(),
                                      shown.lines.at(index), foregroundRole());
            top = next_line_top(top, metrics);
        }
    }

    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::ContentsRectChange)
            forget();
    }

private:
    static constexpr int every_line = 1 << 20;

    const NameLines& lines() const
    {
        forget_if_changed();
        // A page's description is the same text on every visit.
        if (!shaped)
            shaped = NameLines::shared(text(), font(), this);
        return *shaped;
    }

    // What the text takes `text_width` wide: its widest line and its lines' height.
    QSize text_size(int text_width) const
    {
        const NameLines::Lines broken = lines().counted_at(qMax(text_width, 1), every_line);
        const QFontMetricsF metrics(font(), this);
        qreal last_top = 0;
        for (qsizetype line = 1; line < broken.lines.size(); ++line)
            last_top = next_line_top(last_top, metrics);
        return {qCeil(broken.widest), qCeil(last_top + metrics.height())};
    }

    // Lines stand a line's height and its leading apart, each on a whole
    // pixel, as QLabel sets them.
    static qreal next_line_top(qreal top, const QFontMetricsF& metrics)
    {
        return std::ceil(top + metrics.height() + metrics.leading());
    }

    // The label's size `width` wide, margins included.
    QSize size_for(int width) const
    {
        const int around = extra_width();
        return text_size(width - around) + QSize(around, extra_height());
    }

    int extra_width() const
    {
        // As QLabel counts it: a framed label without an indent of its own
        // keeps an "x" of room.
        int indented = indent();
        if (indented < 0 && frameWidth())
            indented = fontMetrics().horizontalAdvance(u'x') - 2 * margin();
        const int placed = QStyle::visualAlignment(layoutDirection(), alignment());
        const QMargins margins = contentsMargins();
        return margins.left() + margins.right() + 2 * margin() +
               (indented > 0 && (placed & (Qt::AlignLeft | Qt::AlignRight)) ? indented : 0);
    }
    int extra_height() const
    {
        const QMargins margins = contentsMargins();
        return margins.top() + margins.bottom() + 2 * margin();
    }

    void forget_if_changed() const
    {
        // The preferred size looks at the widest the label may be.
        if (text() != measured_text) {
            forget();
            measured_text = text();
        }
        if (maximumWidth() != measured_at_most) {
            preferred.reset();
            least.reset();
            measured_at_most = maximumWidth();
        }
    }

    void forget() const
    {
        heights.clear();
        preferred.reset();
        least.reset();
        shaped.reset();
    }

    mutable QString measured_text;
    mutable int measured_at_most = -1;
    mutable std::shared_ptr<const NameLines> shaped;
    mutable std::vector<std::pair<int, int>> heights;
    mutable std::optional<QSize> preferred;
    mutable std::optional<QSize> least;
};

// The description's place at the top of the scrolled part: as wide as what a
// page lists below it, which may scroll sideways, and as tall as the
// description's lines at the width one sees. The description stands over the
// part of that place in view, so that it stays whole however far the content
// is scrolled sideways; down the page it scrolls with the rest.
class DescriptionInView : public QWidget {
public:
    DescriptionInView(const QString& description, QScrollArea* area)
        : text(new VisibleWidthLabel(description, this)), viewport(area->viewport()),
          scrolled(area->widget())
    {
        text->setAlignment(Qt::AlignLeft);
        text->setWordWrap(true);
        // A word-wrapped label asks for a narrow width of its own; the place
        // takes the content's whole width, the description the visible part.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        viewport->installEventFilter(this);
        // The scrolled part moves as it scrolls sideways.
        scrolled->installEventFilter(this);
    }

    QSize sizeHint() const override { return text->sizeHint(); }
    QSize minimumSizeHint() const override { return text->minimumSizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return text->heightForWidth(width); }

protected:
    bool event(QEvent* event) override
    {
        // The description's own size changed (its font, its style).
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent*) override { stand_in_view(); }
    void moveEvent(QMoveEvent*) override { stand_in_view(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == viewport) {
            text->setMaximumWidth(viewport->width());
            updateGeometry();
            stand_in_view();
        } else if (event->type() == QEvent::Move && watched == scrolled) {
            stand_in_view();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void stand_in_view()
    {
        if (!viewport->isAncestorOf(this))
            return;
        // The part of this place in view, in its own coordinates.
        const int seen_from = mapFrom(viewport, QPoint(0, 0)).x();
        const int left = qBound(0, seen_from, width());
        const int right = qBound(left, seen_from + viewport->width(), width());
        text->setGeometry(left, 0, right - left, height());
    }

    QLabel* text;
    // Both outlive this place, which the scrolled part holds.
    QWidget* viewport;
    QWidget* scrolled;
};

// QScrollArea::ensureWidgetVisible, whose sideways scrolling takes every layout
// for left to right: in right to left, the horizontal value counts from the
// content's right end, and Qt's value puts the widget out of view.
void scroll_into_view(QScrollArea& area, QWidget* widget)
{
    QScrollBar* across = area.horizontalScrollBar();
    const int across_before = across->value();
    area.ensureWidgetVisible(widget);
    if (!area.isRightToLeft())
        return;
    across->setValue(across_before);
    // What Qt does across, mirrored: the widget and Qt's margin of 50 px.
    const QRect seen(-area.widget()->pos(), area.viewport()->size());
    QRect wanted(widget->mapTo(area.widget(), QPoint(0, 0)), widget->size());
    if (seen.contains(wanted))
        return;
    wanted.adjust(-50, 0, 50, 0);
    int left = seen.left();
    if (wanted.width() > seen.width())
        left = wanted.center().x() - seen.width() / 2;
    else if (wanted.right() > seen.right())
        left = wanted.right() - seen.width() + 1;
    else if (wanted.left() < seen.left())
        left = wanted.left();
    across->setValue(across->maximum() - left);
}

} // namespace

SubPageFrame::SubPageFrame(const QString& title, TitleStyle title_style, const QString& description)
    : layout(new QVBoxLayout(this)), body(new QVBoxLayout), content_column(new QVBoxLayout)
{
    // The page is heard by its title as the focus enters it.
    setAccessibleName(title);
    layout->setAlignment(Qt::AlignTop);

    auto* header = new QVBoxLayout;
    layout->addLayout(header);

    auto* back = new ActionButton(QStringLiteral("< Back"));
    back->setObjectName(button_link);
    back->setAccessibleName(QStringLiteral("Back"));
    // As wide as its text: a click far to its right is no click on it.
    back->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(back, &QPushButton::clicked, this, &SubPageFrame::back_requested);

    auto* title_label = new HeadingLabel(title, 1);
    title_label->setAlignment(Qt::AlignCenter);
    if (title_style == TitleStyle::large)
        title_label->setObjectName(label_large);

    header->addWidget(back, 0, Qt::AlignLeft);
    header->addWidget(title_label);

    // Everything below the header scrolls when it does not fit. The area has no
    // frame, and the page's own background and margins, so that a page that
    // fits looks as if it had none.
    scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // No stop of its own for Tab: it draws nothing that a key could act on.
    // The focused button is brought into view (follow_focus()).
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    // The page's content stands at the top; the stretch below it takes what
    // height is left. (An alignment to the top would lay the content out at its
    // size hint, not at the height its wrapped names need at their width.)
    auto* scrolled = new QWidget;
    auto* top_down = new QVBoxLayout(scrolled);
    top_down->setContentsMargins(0, 0, 0, 0);
    top_down->addLayout(body);
    top_down->addStretch(1);
    body->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(scrolled);
    layout->addWidget(scroll, 1);

    body->addLayout(content_column);

    content_column->addWidget(new DescriptionInView(description, scroll));

    focus_following = connect(qApp, &QApplication::focusChanged, this,
                              [this](QWidget*, QWidget* now) { follow_focus(now); });

    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back)}) {
        if (keys.isEmpty())
            continue;
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &SubPageFrame::back_requested);
    }
}

void SubPageFrame::follow_focus(QWidget* focused)
{
    if (!focused || !scroll || !scroll->widget()->isAncestorOf(focused))
        return;
    // Once the page is laid out: a rebuilt page gives its focus before that.
    QTimer::singleShot(0, focused, [this, focused] {
        if (scroll)
            scroll_into_view(*scroll, focused);
    });
}

void SubPageFrame::mousePressEvent(QMouseEvent* event)
{
    // The mouse's back button, pressed anywhere on the page that takes no click.
    if (event->button() == Qt::BackButton) {
        emit back_requested();
        return;
    }
    QWidget::mousePressEvent(event);
}

SubPageFrame::~SubPageFrame()
{
    disconnect(focus_following);
}

void SubPageFrame::release_content()
{
    if (!scroll)
        return;
    disconnect(focus_following);
    // Later, not now: the page is often left from a click on one of its own
    // buttons, which is still being delivered. The scrolled part holds the
    // description and everything the page listed, with their layouts.
    scroll->hide();
    scroll->deleteLater();
    scroll = nullptr;
    body = nullptr;
    content_column = nullptr;
}

void SubPageFrame::add_at_foot(QWidget* widget)
{
    layout->addWidget(widget);
}
