#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// What the program tells a screen reader, heard where Qt hands it to the
// platform's bridge: while one of these lives, Qt's events come here instead.
// One at a time.
class AccessibleEvents {
public:
    struct Heard {
        QAccessible::Event type;
        QPointer<QObject> object;
        // The object's name, description or value as it was at the event.
        QString text;
        bool object_visible;
    };

    AccessibleEvents()
    {
        recording = this;
        QAccessible::installUpdateHandler(&AccessibleEvents::hear);
        // Widgets tell nothing unless a screen reader is thought to listen: the
        // platform's side is what QAccessible::isActive() asks.
        if (QPlatformAccessibility* platform =
                QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(true);
        QAccessible::setActive(true);
    }
    ~AccessibleEvents()
    {
        if (QPlatformAccessibility* platform =
                QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        recording = nullptr;
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    // Every event of `type` that `object` sent, in order.
    QList<Heard> of(const QObject* object, QAccessible::Event type) const
    {
        QList<Heard> found;
        for (const Heard& event : heard)
            if (event.type == type && event.object == object)
                found << event;
        return found;
    }
    QStringList texts(const QObject* object, QAccessible::Event type) const
    {
        QStringList found;
        for (const Heard& event : of(object, type))
            found << event.text;
        return found;
    }
    // The objects that took the focus, in order.
    QList<QObject*> focused() const
    {
        QList<QObject*> found;
        for (const Heard& event : heard)
            if (event.type == QAccessible::Focus)
                found << event.object.data();
        return found;
    }
    void clear() { heard.clear(); }

private:
    static void hear(QAccessibleEvent* event)
    {
        if (!recording)
            return;
        QObject* object = event->object();
        QString text;
        QAccessibleInterface* heard_as = event->accessibleInterface();
        if (heard_as) {
            switch (event->type()) {
            case QAccessible::NameChanged:
                text = heard_as->text(QAccessible::Name);
                break;
            case QAccessible::DescriptionChanged:
                text = heard_as->text(QAccessible::Description);
                break;
            case QAccessible::ValueChanged:
                if (heard_as->valueInterface())
                    text = heard_as->valueInterface()->currentValue().toString();
                break;
            default:
                text = heard_as->text(QAccessible::Name);
            }
        }
        const auto* widget = qobject_cast<const QWidget*>(object);
        recording->heard.append({event->type(), object, text, widget && widget->isVisible()});
    }

    static inline AccessibleEvents* recording = nullptr;
    QList<Heard> heard;
};
