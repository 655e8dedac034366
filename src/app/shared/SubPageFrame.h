#pragma once

#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// The frame every sub-page is built in: a header column with the "< Back" link
// above the page's title, then a content column that begins with the page's
// description, word-wrapped to the width in view, where it stays while what a
// page lists below it scrolls sideways. A page adds what it lists below; it is
// finished when its constructor has run.
//
// The description and everything below it sit in a frameless scroll area: when
// they fit the window, the page looks as if it had none; when they do not, the
// page scrolls (wheel, scroll bar, a focused button scrolled into view) instead
// of pushing the window past the screen. The header stays in view, and so does
// what a page puts at its foot. Escape, the system's Back key (Alt+Left,
// Cmd+[ on macOS) and the mouse's back button act as "< Back".
class SubPageFrame : public QWidget {
    Q_OBJECT

public:
    // The Install Icons Pack page alone has a plain title.
    enum class TitleStyle { large, plain };

    SubPageFrame(const QString& title, TitleStyle title_style, const QString& description);
    // The focus moves as the window goes, while this part of the page is
    // already gone: the page stops following it first.
    ~SubPageFrame() override;

    // Called when another page is shown in this one's place: the page keeps its
    // header and its foot, and lets go of its scrolled part (the description and
    // everything it listed, with the values its buttons were bound to). A page
    // is never shown again, so a page left behind costs next to nothing.
    void release_content();

signals:
    void back_requested();

protected:
    // Below the header, aligned to the top: the content column, then whatever a
    // page adds after it. Both are gone once the page is left.
    QVBoxLayout* page_layout() const { return body; }
    // Below the header, aligned to the top; it holds the description first.
    QVBoxLayout* content() const { return content_column; }

    // At the page's foot, below the scrolled part: always in view.
    void add_at_foot(QWidget* widget);

    void mousePressEvent(QMouseEvent* event) override;

private:
    // Scrolls a button that takes the focus, by any means, into view.
    void follow_focus(QWidget* focused);

    QVBoxLayout* layout;
    QVBoxLayout* body;
    QVBoxLayout* content_column;
    QScrollArea* scroll;
    QMetaObject::Connection focus_following;
};
