#pragma once

#include "catalogue/DownloadStage.h"

#include <QProgressBar>

// The bar at the foot of a sub-page while a download runs and while its file
// is handed to the Stream Deck app: the file's name and the bytes received
// against the total (or the bytes so far on a still bar while the size is not
// known), then that the file is being opened. A long name is elided in its
// middle; the sizes always show. A screen reader hears the bar by the file's
// name, its value in percent, and its stage. Hidden otherwise; it takes no
// clicks and shows no errors.
class DownloadProgress : public QProgressBar {
    Q_OBJECT

public:
    explicit DownloadProgress(QWidget* parent = nullptr);

    void show_status(const QString& file_name, qint64 received, qint64 total, DownloadStage stage);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Writes the bar's text for its present width.
    void show_text();

    QString name;
    QString sizes;
    DownloadStage stage = DownloadStage::ended;
};
