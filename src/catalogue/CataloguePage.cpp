#include "catalogue/CataloguePage.h"

#include "catalogue/DownloadProgress.h"

CataloguePage::CataloguePage(const QString& title, TitleStyle title_style,
                             const QString& description)
    : SubPageFrame(title, title_style, description), progress(new DownloadProgress)
{
    // Its room is kept while it is hidden, so that its coming and going never
    // resizes anything.
    QSizePolicy policy = progress->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    progress->setSizePolicy(policy);
    add_at_foot(progress);
}

void CataloguePage::show_download(const QString& entry_name, const QString& file_name,
                                  qint64 received, qint64 total, DownloadStage stage,
                                  DownloadEnd end)
{
    progress->show_status(entry_name, file_name, received, total, stage, end);
}
