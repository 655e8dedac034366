#pragma once

#include "app/shared/DownloadStage.h"

#include <QString>
#include <QWidget>

class DownloadProgress;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// A name from disk or a manifest as a button's text: shown as it stands, so an
// "&" is not taken for a keyboard shortcut's mark.
QString as_button_text(QString name);

// The frame every sub-page is built in: a header column with the "< Back" link
// above the page's title, then a content column that begins with the page's
// description, word-wrapped across the page's width. A page adds what it lists
// below; it is finished when its constructor has run.
//
// The description and everything below it sit in a frameless scroll area: when
// they fit the window, the page looks as if it had none; when they do not, the
// page scrolls (wheel, scroll bar, a focused button scrolled into view) instead
// of pushing the window past the screen. The header stays in view, and so does
// the download bar at the page's foot. Escape, the system's Back key (Alt+Left,
// Cmd+[ on macOS) and the mouse's back button act as "< Back".
class SubPageFrame : public QWidget {
    Q_OBJECT

public:
    // The Install Icons Pack page alone has a plain title.
    enum class TitleStyle { large, plain };

    SubPageFrame(const QString& title, TitleStyle title_style, const QString& description);

    // How far a download that this page started has come, in the bar at the
    // page's foot (add_download_bar()); its end hides the bar again.
    void show_download(const QString& file_name, qint64 received, qint64 total,
                       DownloadStage stage);

signals:
    void back_requested();

protected:
    // Below the header, aligned to the top: the content column, then whatever a
    // page adds after it.
    QVBoxLayout* page_layout() const { return body; }
    // Below the header, aligned to the top; it holds the description first.
    QVBoxLayout* content() const { return content_column; }

    // The catalogue pages' bar for their downloads, at the page's foot.
    void add_download_bar();

    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Scrolls a button that takes the focus, by any means, into view.
    void follow_focus(QWidget* focused);

    QVBoxLayout* layout;
    QVBoxLayout* body;
    QVBoxLayout* content_column;
    QScrollArea* scroll;
    QLabel* description_label;
    DownloadProgress* progress = nullptr;
};
