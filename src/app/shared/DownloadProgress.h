#pragma once

#include <QProgressBar>

// The bar at the foot of a sub-page while a download runs: the file's name and
// the bytes received against the total, or the bytes so far on a still bar
// while the size is not known. Hidden otherwise; it takes no clicks and shows no errors.
class DownloadProgress : public QProgressBar {
    Q_OBJECT

public:
    explicit DownloadProgress(QWidget* parent = nullptr);

    void show_status(const QString& file_name, qint64 received, qint64 total, bool running);
};
