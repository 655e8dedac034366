#pragma once

#include "app/shared/SubPageFrame.h"
#include "catalogue/CatalogueKeys.h"
#include "catalogue/DownloadStage.h"

#include <QPointer>

class DownloadProgress;
class FocusedEntryLine;
class NameButton;

// A page of the catalogue: a sub-page whose buttons ask for downloads, with the
// bar at its foot that shows how far the download it asked for has come. Its
// entries are crossed by the arrow keys (CatalogueKeys), and the line above the
// bar names the focused one in full (FocusedEntryLine).
class CataloguePage : public SubPageFrame {
    Q_OBJECT

public:
    CataloguePage(const QString& title, TitleStyle title_style, const QString& description,
                  CatalogueKeys::Arrangement arrangement);
    // The foot line stops following the focus before this part of the page goes.
    ~CataloguePage() override;

    // How far a download that this page asked for, for the entry named
    // `entry_name`, has come; a while after its end the bar goes again.
    void show_download(const QString& entry_name, const QString& file_name, qint64 received,
                       qint64 total, DownloadStage stage, DownloadEnd end);

signals:
    // An entry's file value, its download address and its name as its button
    // shows it: the value and the name bound when the page was built, the
    // address worked out from the value as the button is pressed.
    void download_requested(const QString& filename, const QString& url, const QString& entry_name);

protected:
    // An entry's button, in `column` (from 0, in the manifest's order), below
    // the ones added before. `place` says where it stands ("Modeling, Stream
    // Deck XL"), for the foot's line and a screen reader; empty in a list.
    void add_entry(int column, NameButton* button, const QString& place = QString());

private:
    void follow_focus(QWidget* focused);

    // Gone once the page is left.
    QPointer<CatalogueKeys> keys;
    FocusedEntryLine* focused_line;
    QMetaObject::Connection focus_naming;
    DownloadProgress* progress;
};
