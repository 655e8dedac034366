#include "catalogue/FocusedEntryLine.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

namespace {

Qt::LayoutDirection reading_direction(const QString& text)
{
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace

FocusedEntryLine::FocusedEntryLine()
{
    // As wide as the page allows, never wider: a long name must not widen the
    // window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // As far from the page's edges as a label's text.
    setContentsMargins(2, 2, 2, 2);
}

void FocusedEntryLine::show_entry(const QString& place, const QString& name)
{
    const QString text =
        name.isEmpty() || place.isEmpty() ? name : place + QStringLiteral(": ") + name;
    if (text == whole)
        return;
    whole = text;
    setAccessibleName(name.isEmpty() ? QString() : place);
    update();
}

int FocusedEntryLine::most_lines() const
{
    // A category, a device type and a long name come to about a hundred
    // characters; wrapping at words leaves some room unused at each line's end.
    const int room = contentsRect().width();
    if (room <= 0)
        return 2; // not laid out yet
    const int needed = 125 * fontMetrics().averageCharWidth();
    return qBound(2, (needed + room - 1) / room, 5);
}

QStringList FocusedEntryLine::shown_lines() const
{
    QStringList lines;
    if (whole.isEmpty())
        return lines;
    const int room = contentsRect().width();
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wrapping.setTextDirection(reading_direction(whole));
    QTextLayout layout(whole, font());
    layout.setTextOption(wrapping);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        if (lines.size() == most_lines() - 1) {
            lines << fontMetrics().elidedText(whole.mid(line.textStart()).trimmed(), Qt::ElideRight,
                                              room);
            break;
        }
        lines << whole.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSize FocusedEntryLine::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {0, most_lines() * fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

void FocusedEntryLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QRect line = contentsRect();
    line.setHeight(fontMetrics().lineSpacing());
    // Each line stands at the page's start, and reads in the direction of its
    // text's own script: an English line on a right-to-left page keeps its
    // final comma at its end.
    QTextOption placing((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignAbsolute | Qt::AlignVCenter);
    placing.setWrapMode(QTextOption::NoWrap);
    placing.setTextDirection(reading_direction(whole));
    for (const QString& text : shown_lines()) {
        painter.drawText(line, text, placing);
        line.translate(0, line.height());
    }
}

void FocusedEntryLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (height() != sizeHint().height())
        updateGeometry();
}

void FocusedEntryLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
