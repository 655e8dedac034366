#pragma once

#include <QString>
#include <QWidget>

class DownloadProgress;
class QVBoxLayout;

// A name from disk or a manifest as a button's text: shown as it stands, so an
// "&" is not taken for a keyboard shortcut's mark.
QString as_button_text(QString name);

// The frame every sub-page is built in: a header column with the "< Back" link
// above the page's title, then a content column that begins with the page's
// description, word-wrapped across the page's width. A page adds what it lists
// below; it is finished when its constructor has run.
class SubPageFrame : public QWidget {
    Q_OBJECT

public:
    // The Install Icons Pack page alone has a plain title.
    enum class TitleStyle { large, plain };

    SubPageFrame(const QString& title, TitleStyle title_style, const QString& description);

    // How far a download that this page started has come, in a bar at the
    // page's foot; running false hides the bar again.
    void show_download(const QString& file_name, qint64 received, qint64 total, bool running);

signals:
    void back_requested();

protected:
    // The page's own layout, aligned to the top: the header, the content column,
    // then whatever a page adds after them.
    QVBoxLayout* page_layout() const { return layout; }
    // Below the header, aligned to the top; it holds the description first.
    QVBoxLayout* content() const { return content_column; }

private:
    QVBoxLayout* layout;
    QVBoxLayout* content_column;
    DownloadProgress* progress;
};
