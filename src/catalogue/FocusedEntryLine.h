#pragma once

#include <QStringList>
#include <QWidget>

// A line at a catalogue page's foot, always in view, that names the entry the
// keyboard is on in full: where it stands in the catalogue (a profile's
// category and device type, whose headings scroll away) and its whole name,
// which its button may show elided. Word-wrapped over as many lines as a
// hundred characters take at the page's width (two at least), the last elided
// at its end only for a longer text: its height depends on the page's width
// alone, so that moving from entry to entry never moves the page.
//
// A screen reader hears the entry's name from its button; this line tells it
// only the place, as its accessible name, and the button's description does the
// same.
class FocusedEntryLine : public QWidget {
    Q_OBJECT

public:
    FocusedEntryLine();

    // `place` may be empty (an icon pack); an empty `name` clears the line.
    void show_entry(const QString& place, const QString& name);
    QString text() const { return whole; }
    // The lines as painted at the present width.
    QStringList shown_lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int most_lines() const;

    QString whole;
};
