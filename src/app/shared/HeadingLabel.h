#pragma once

#include <QLabel>

// A label that heads what follows it (a page's title, a category's or a device
// type's heading): a screen reader hears it as a heading of its level (1 for a
// page's title) and can jump between them (Accessibility.h). Its look is the
// style sheet's, by object name.
class HeadingLabel : public QLabel {
    Q_OBJECT

public:
    HeadingLabel(const QString& text, int level, QWidget* parent = nullptr)
        : QLabel(text, parent), heading_level(level)
    {
        setTextFormat(Qt::PlainText);
    }

    int level() const { return heading_level; }

private:
    int heading_level;
};
