#pragma once

#include <QLabel>

// A label that heads what follows it (a page's title, a category's or a device
// type's heading): a screen reader hears it as a heading and can jump between
// them (Accessibility.h). Its look is the style sheet's, by object name.
class HeadingLabel : public QLabel {
    Q_OBJECT

public:
    explicit HeadingLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
    }
};
