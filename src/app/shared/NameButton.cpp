#include "app/shared/NameButton.h"

#include "app/shared/SubPageFrame.h"

#include <QStyleOptionButton>
#include <QStylePainter>

NameButton::NameButton(const QString& name, const QString& shown_before)
    : QPushButton(as_button_text(shown_before + name))
{
    setAccessibleName(shown_before + name);
}

QString NameButton::whole_text() const
{
    return accessibleName();
}

QString NameButton::elided_text() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return fontMetrics().elidedText(whole_text(), Qt::ElideRight, room.width());
}

QSize NameButton::minimumSizeHint() const
{
    // Room for the ellipsis alone, with the button's own padding and margins.
    const QSize whole = QPushButton::sizeHint();
    const int chrome = whole.width() - fontMetrics().horizontalAdvance(whole_text());
    return {qMax(0, chrome) + fontMetrics().horizontalAdvance(QStringLiteral("\u2026")),
            whole.height()};
}

void NameButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = as_button_text(elided_text());
    painter.drawControl(QStyle::CE_PushButton, option);
}

void NameButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    const bool elided = elided_text() != whole_text();
    setToolTip(elided ? whole_text() : QString());
}
