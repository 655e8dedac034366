#include "app/shared/Accessibility.h"

#include "app/shared/ActionButton.h"
#include "app/shared/HeadingLabel.h"
#include "app/shared/NameButton.h"
#include "app/shared/OperationWait.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QTimer>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QAccessibleAnnouncementEvent>
#include <QAccessibleAttributesInterface>
#endif

namespace {

class HeadingAccessible : public QAccessibleWidget
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    ,
                          public QAccessibleAttributesInterface
#endif
{
public:
    explicit HeadingAccessible(HeadingLabel* label) : QAccessibleWidget(label, QAccessible::Heading)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The heading's level, where the Qt in use can say it.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QList<QAccessible::Attribute> attributeKeys() const override
    {
        return {QAccessible::Attribute::Level};
    }

    QVariant attributeValue(QAccessible::Attribute key) const override
    {
        if (key == QAccessible::Attribute::Level)
            return static_cast<const HeadingLabel*>(widget())->level();
        return {};
    }
#endif
};

// A button's text as it reads: "&&" shows as "&", a lone "&" marks a shortcut.
QString without_shortcut_marks(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (++i == text.size())
                break;
        }
        shown += text[i];
    }
    return shown;
}

// Qt's own button interface, but for the busy state and a description that is
// the button's own.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(ActionButton* button) : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto* name_button = qobject_cast<const NameButton*>(widget());
        switch (kind) {
        case QAccessible::Name:
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            if (name_button)
                return name_button->whole_text();
            return without_shortcut_marks(button()->text());
        case QAccessible::Description:
            if (name_button && widget()->accessibleDescription().isEmpty())
                return name_button->place();
            return widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        state.busy = OperationWait::running();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && widget()->isEnabled()) {
            // As Qt's own button does: a click a moment later, seen on screen.
            button()->animateClick();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
};

QAccessibleInterface* program_interface(const QString& class_name, QObject* object)
{
    if (class_name == QLatin1String(HeadingLabel::staticMetaObject.className()))
        return new HeadingAccessible(static_cast<HeadingLabel*>(object));
    if (class_name == QLatin1String(ActionButton::staticMetaObject.className()) ||
        class_name == QLatin1String(NameButton::staticMetaObject.className()))
        return new ButtonAccessible(static_cast<ActionButton*>(object));
    return nullptr;
}

} // namespace

void install_accessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(program_interface);
        return true;
    }();
    Q_UNUSED(installed);
}

void announce(QWidget* source, const QString& message)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!source || message.isEmpty() || !QAccessible::isActive())
        return;
    QAccessibleAnnouncementEvent event(source, message);
    QAccessible::updateAccessibility(&event);
#else
    Q_UNUSED(source);
    Q_UNUSED(message);
#endif
}

namespace {

// Whether a screen reader was last told that the program is busy. One
// operation may wait several times in a row (the proxy lookup, the transfer,
// the hand-off's pause): it is told busy once, and ready once all have ended.
bool told_busy = false;

QWidget* speaking_widget()
{
    if (QWidget* focused = QApplication::focusWidget())
        return focused;
    return QApplication::activeWindow();
}

void tell_busy_changed()
{
    if (OperationWait::running() && !told_busy) {
        told_busy = true;
        announce(speaking_widget(), QStringLiteral("Busy, please wait"));
    } else if (!OperationWait::running() && told_busy) {
        // Once the operation has unwound: another wait of the same one may
        // start before.
        QTimer::singleShot(0, qApp, [] {
            if (OperationWait::running() || !told_busy)
                return;
            told_busy = false;
            announce(speaking_widget(), QStringLiteral("Ready"));
        });
    }
}

} // namespace

void report_busy_changed()
{
    if (!QAccessible::isActive() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    tell_busy_changed();
    QAccessible::State changed;
    changed.busy = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (QPushButton* button : window->findChildren<QPushButton*>())
                if (button->isVisible()) {
                    QAccessibleStateChangeEvent event(button, changed);
                    QAccessible::updateAccessibility(&event);
                }
}
