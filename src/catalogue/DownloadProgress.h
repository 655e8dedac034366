#pragma once

#include "catalogue/DownloadStage.h"

#include <QProgressBar>
#include <QTimer>

// The download bar at the foot of a catalogue page, while a download runs,
// while its file is handed to the Stream Deck app, and for a moment after its
// end. One line of text on the page's background says which entry (by its
// name as its button shows it, with the file's name where that tells more),
// its stage and the bytes received against the total; below it a plain bar
// fills as they come. A narrow bar shortens the name first (in its middle,
// the file's name going before the entry's), then the sizes' wording; the
// stage and the sizes themselves always show.
//
// A screen reader hears the bar by the entry's name, its value in percent and
// its stage as its description; each is sent only when it changes. Its end
// (saved, or failed) is its last description, told before the bar goes. It
// takes no clicks and no focus.
class DownloadProgress : public QProgressBar {
    Q_OBJECT

public:
    explicit DownloadProgress(QWidget* parent = nullptr);

    // `end` counts only at DownloadStage::ended.
    void show_status(const QString& entry_name, const QString& file_name, qint64 received,
                     qint64 total, DownloadStage stage, DownloadEnd end = DownloadEnd::failed);

    // The line as it is drawn now, at the bar's width.
    QString shown_line() const { return line; }

    // How long the end of a download stays in view.
    static constexpr int end_shown_ms = 4000;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Chooses the line's text for the present width.
    void fit_line();
    // The stage's words without the entry's name, for a screen reader.
    QString stage_words() const;
    void set_heard(const QString& name, const QString& description);
    // Whether the file's name says more than the entry's.
    bool file_tells_more() const;

    QString entry;
    QString file;
    qint64 received = 0;
    qint64 total = 0;
    DownloadStage stage = DownloadStage::ended;
    DownloadEnd end = DownloadEnd::failed;
    QString line;
    QTimer end_shown;
};
