#include "catalogue/FocusedEntryLine.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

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

QStringList FocusedEntryLine::shown_lines() const
{
    QStringList lines;
    if (whole.isEmpty())
        return lines;
    const int room = contentsRect().width();
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wrapping.setTextDirection(layoutDirection());
    QTextLayout layout(whole, font());
    layout.setTextOption(wrapping);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        if (lines.size() == most_lines - 1) {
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
    return {0, most_lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

void FocusedEntryLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QRect line = contentsRect();
    line.setHeight(fontMetrics().lineSpacing());
    // Each line from the page's start; a name in another script keeps its own
    // order within the line.
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
    for (const QString& text : shown_lines()) {
        painter.drawText(line, static_cast<int>(start), text);
        line.translate(0, line.height());
    }
}

void FocusedEntryLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
