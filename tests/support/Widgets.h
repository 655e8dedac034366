#pragma once

#include "app/App.h"

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>

#include <algorithm>

// Helpers that look at App the way a person does: by what the current page shows.

// The window's stack of pages, found as a person's tools would find it.
inline QStackedWidget* stack_of(const App& app)
{
    return app.findChild<QStackedWidget*>(QStringLiteral("stack"));
}

inline QWidget* current_page(const App& app)
{
    return stack_of(app)->currentWidget();
}

inline int page_count(const App& app)
{
    return stack_of(app)->count();
}

inline QWidget* page_at(const App& app, int index)
{
    return stack_of(app)->widget(index);
}

// A button's text as it reads on screen: "&&" shows as "&", a lone "&" marks a
// shortcut and does not show.
inline QString shown_text(const QString& button_text)
{
    QString shown;
    for (qsizetype i = 0; i < button_text.size(); ++i) {
        if (button_text[i] == u'&' && i + 1 < button_text.size())
            ++i;
        else if (button_text[i] == u'&')
            continue;
        shown += button_text[i];
    }
    return shown;
}

// What a screen reader hears a widget called, and what it hears as its
// description.
inline QString heard_name(const QWidget* widget)
{
    QAccessibleInterface* heard =
        QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return heard ? heard->text(QAccessible::Name) : QString();
}

inline QString heard_description(const QWidget* widget)
{
    QAccessibleInterface* heard =
        QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return heard ? heard->text(QAccessible::Description) : QString();
}

// The text of a label or button as a person reads it.
inline QString text_of(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
            return label->text();
        return QStringLiteral("(rich text) ") + label->text();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return shown_text(button->text());
    return {};
}

// The labels and buttons of a laid-out page, top to bottom, then left to right.
inline QList<QWidget*> widgets_in_reading_order(QWidget* page)
{
    page->layout()->activate();
    QList<QWidget*> widgets;
    for (auto* widget : page->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QPushButton*>(widget))
            widgets << widget;
    std::stable_sort(widgets.begin(), widgets.end(), [page](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(page, QPoint(0, 0));
        const QPoint pb = b->mapTo(page, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return widgets;
}

inline QStringList texts_of(const QList<QWidget*>& widgets)
{
    QStringList texts;
    for (const auto* widget : widgets)
        texts << text_of(widget);
    return texts;
}

inline QStringList texts_in_reading_order(QWidget* page)
{
    return texts_of(widgets_in_reading_order(page));
}

inline QPushButton* button_with_text(const QWidget* page, const QString& text)
{
    for (auto* button : page->findChildren<QPushButton*>())
        if (text_of(button) == text)
            return button;
    return nullptr;
}

// Clicks the button with this text on the current page; fails the test if absent.
#define CLICK_BUTTON(app, text)                                                                    \
    do {                                                                                           \
        QPushButton* button_to_click = button_with_text(current_page(app), text);                  \
        QVERIFY2(button_to_click, qPrintable(QStringLiteral("no button ") + (text)));              \
        QTest::mouseClick(button_to_click, Qt::LeftButton);                                        \
    } while (false)
