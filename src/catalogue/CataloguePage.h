#pragma once

#include "app/shared/SubPageFrame.h"
#include "catalogue/DownloadStage.h"

class DownloadProgress;

// A page of the catalogue: a sub-page whose buttons ask for downloads, with the
// bar at its foot that shows how far the download it asked for has come.
class CataloguePage : public SubPageFrame {
    Q_OBJECT

public:
    CataloguePage(const QString& title, TitleStyle title_style, const QString& description);

    // How far a download that this page asked for, for the entry named
    // `entry_name`, has come; a while after its end the bar goes again.
    void show_download(const QString& entry_name, const QString& file_name, qint64 received,
                       qint64 total, DownloadStage stage, DownloadEnd end);

signals:
    // An entry's file value, its download address and its name as its button
    // shows it, bound when the page was built.
    void download_requested(const QString& filename, const QString& url, const QString& entry_name);

private:
    DownloadProgress* progress;
};
