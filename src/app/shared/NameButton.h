#pragma once

#include "app/shared/ActionButton.h"
#include "app/shared/NameLines.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// A name from disk or a manifest as a button's text: shown as it stands, so an
// "&" is not taken for a keyboard shortcut's mark.
QString as_button_text(QString name);

// A button that shows a name from disk or a manifest, exactly as it stands. A
// name too long for one line wraps within the button, over three lines at
// most, and the last line is elided at the name's end: names that differ only
// after their first words still read apart. The button is as tall as its lines
// (heightForWidth), so its vertical size policy must not be Fixed, which would
// hold it at one line.
// Each name is laid out in its own reading direction, so an elided Arabic name
// ends in "…" on its left. An elided name's whole text is its tool tip; a
// screen reader always hears the whole text, and the entry's place where it
// has one (Accessibility.cpp). (A plain QPushButton insists on its whole
// text's width, which a name of thousands of characters would push past the
// screen's edge.)
//
// The name and the place are the button's own, not Qt's accessible name and
// description: setting those tells the accessibility bridge of a change, one
// D-Bus signal each for every button of a page not yet shown: a quarter of
// the work of a page's visit with a screen reader listening.
class NameButton : public ActionButton {
    Q_OBJECT

public:
    // `shown_before` and `name` make the text: "Add to " and a version name.
    explicit NameButton(const QString& name, const QString& shown_before = QString());

    // The whole text, as a screen reader hears it.
    const QString& whole_text() const { return whole; }
    // Where the entry stands ("Modeling, Stream Deck XL"), heard as the
    // button's description; empty where it stands in a plain list.
    const QString& place() const { return where; }
    void set_place(const QString& place) { where = place; }

    // The lines the button shows at its present width.
    QStringList shown_lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int most_lines = 3;

    // The whole name is the tool tip of a name that is cut.
    void tell_whole_name_if(bool cut);
    // The width the text has inside a button `width` wide.
    int text_width_for(int width) const;
    // The lines the name takes in `text_width`; a name that fits is one line.
    // lines_for() counts them, the last line perhaps not cut yet; shown_for()
    // gives them as shown.
    struct Wrapped {
        int width = 0;
        NameLines::Lines broken;
    };
    Wrapped& lines_for(int text_width) const;
    const Wrapped& shown_for(int text_width) const;
    // What the name measures as one line, and the button around it.
    struct Measures {
        QSize whole_text;
        QSize one_line;
        QSize least;
    };
    const Measures& measured() const;

    // The name shaped once, for every width (NameLines.h).
    mutable std::unique_ptr<NameLines> name_lines;
    // The few widths a layout asks about, each broken once.
    mutable std::vector<Wrapped> wrapped_at;
    mutable std::optional<Measures> measures;
    mutable int chrome_width = -1;
    QString whole;
    QString where;
};
