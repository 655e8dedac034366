#include "app/shared/NameButton.h"

#include "app/shared/NameLines.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

QString as_button_text(QString name)
{
    return name.replace(u'&', QStringLiteral("&&"));
}

NameButton::NameButton(const QString& name, const QString& shown_before)
    : ActionButton(as_button_text(shown_before + name)), whole(shown_before + name)
{
}

int NameButton::text_width_for(int width) const
{
    // What the style takes around the text (margins, border, padding) is the
    // same at every width: asked of the style once, not at every layout pass.
    if (chrome_width < 0) {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int probe = 1000;
        option.rect.setWidth(probe);
        chrome_width =
            probe - style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    }
    return width - chrome_width;
}

NameButton::Wrapped& NameButton::lines_for(int text_width) const
{
    // A layout asks for the height at the same few widths again and again.
    for (Wrapped& known : wrapped_at)
        if (known.width == text_width)
            return known;
    if (wrapped_at.size() >= 8)
        wrapped_at.clear();
    const int whole_width = measured().whole_text.width();
    Wrapped& wrapped = wrapped_at.emplace_back();
    wrapped.width = text_width;
    // Most names fit on one line.
    if (whole_width <= text_width) {
        wrapped.broken = name_lines->whole_line();
        return wrapped;
    }
    wrapped.broken = name_lines->counted_at(text_width, most_lines);
    return wrapped;
}

const NameButton::Wrapped& NameButton::shown_for(int text_width) const
{
    // Only the lines shown are cut to fit: a layout's questions need their
    // number alone.
    Wrapped& wrapped = lines_for(text_width);
    if (wrapped.broken.rest_too_long)
        name_lines->elide_last(wrapped.broken, text_width);
    return wrapped;
}

QStringList NameButton::shown_lines() const
{
    return shown_for(text_width_for(width())).broken.lines;
}

const NameButton::Measures& NameButton::measured() const
{
    // A layout asks for the size hints again and again, and the window's
    // buttons set their default role after they were built, which makes
    // QPushButton measure its text anew: the whole name is shaped here once,
    // for every width, and the style asked once what it adds around it.
    if (measures)
        return *measures;
    // The style sheet's font comes with polishing (and would drop what is measured).
    ensurePolished();
    name_lines = std::make_unique<NameLines>(whole_text(), font(), this);
    const QFontMetrics metrics = fontMetrics();
    Measures& measures_now = measures.emplace();
    measures_now.whole_text = {qRound(name_lines->whole_width()), metrics.height()};

    QStyleOptionButton option;
    initStyleOption(&option);
    const auto button_around = [this, &option](QSize content) {
        option.rect.setSize(content);
        return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
    };
    measures_now.one_line = button_around(measures_now.whole_text);
    // Room for the ellipsis alone, with the button's own padding and margins.
    measures_now.least = button_around(
        {metrics.horizontalAdvance(QStringLiteral("\u2026")), measures_now.whole_text.height()});
    return measures_now;
}

int NameButton::heightForWidth(int width) const
{
    // One line is the style's own height; each further line adds its spacing.
    const auto extra_lines =
        static_cast<int>(lines_for(text_width_for(width)).broken.lines.size()) - 1;
    return measured().one_line.height() + qMax(0, extra_lines) * fontMetrics().lineSpacing();
}

QSize NameButton::sizeHint() const
{
    const int width = measured().one_line.width();
    return {width, heightForWidth(width)};
}

QSize NameButton::minimumSizeHint() const
{
    return {measured().least.width(), measured().one_line.height()};
}

void NameButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    // The lines, centred as the button's own text is, each in the name's own
    // reading direction.
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const NameLines::Lines& wrapped = shown_for(room.width()).broken;
    tell_whole_name_if(wrapped.cut);
    const QStringList& shown = wrapped.lines;
    const int spacing = fontMetrics().lineSpacing();
    const auto count = static_cast<int>(shown.size());
    QRect line(room.left(), room.center().y() - (count * spacing) / 2 + 1, room.width(), spacing);
    const Qt::LayoutDirection direction =
        whole_text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    QTextOption placing(Qt::AlignCenter);
    placing.setWrapMode(QTextOption::NoWrap);
    placing.setTextDirection(direction);
    painter.setPen(option.palette.color(QPalette::ButtonText));
    for (qsizetype index = 0; index < count; ++index) {
        // From the name's one shaping where the line allows it.
        if (!name_lines->draw(painter, wrapped, index, line, Qt::AlignCenter, direction))
            painter.drawText(line, shown.at(index), placing);
        line.translate(0, spacing);
    }
}

void NameButton::resizeEvent(QResizeEvent* event)
{
    ActionButton::resizeEvent(event);
    // Whether the rest of the name overruns the last line is known from the
    // lines alone; cutting it to fit waits until the button is painted, where
    // the tool tip is made sure of: a page lists many names off the screen.
    const NameLines::Lines& wrapped = lines_for(text_width_for(width())).broken;
    tell_whole_name_if(wrapped.cut || wrapped.rest_too_long);
}

void NameButton::tell_whole_name_if(bool cut)
{
    const QString tip = cut ? whole_text() : QString();
    if (toolTip() != tip)
        setToolTip(tip);
}

void NameButton::changeEvent(QEvent* event)
{
    ActionButton::changeEvent(event);
    // The style sheet's font comes with polishing: the lines are laid out anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        wrapped_at.clear();
        measures.reset();
        name_lines.reset();
        chrome_width = -1;
        updateGeometry();
    }
}
