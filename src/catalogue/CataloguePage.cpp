#include "catalogue/CataloguePage.h"

#include "app/shared/NameButton.h"
#include "catalogue/DownloadProgress.h"
#include "catalogue/FocusedEntryLine.h"

#include <QApplication>
#include <QVBoxLayout>

CataloguePage::CataloguePage(const QString& title, TitleStyle title_style,
                             const QString& description, CatalogueKeys::Arrangement arrangement)
    : SubPageFrame(title, title_style, description),
      // Held by the scrolled part, so that the page lets go of it, and of its
      // place for every entry, with the entries when it is left.
      keys(new CatalogueKeys(arrangement, content())), focused_line(new FocusedEntryLine),
      progress(new DownloadProgress)
{
    add_at_foot(focused_line);
    focus_naming = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget*, QWidget* now) { follow_focus(now); });

    // Its room is kept while it is hidden, so that its coming and going never
    // resizes anything.
    QSizePolicy policy = progress->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    progress->setSizePolicy(policy);
    add_at_foot(progress);
}

CataloguePage::~CataloguePage()
{
    disconnect(focus_naming);
}

void CataloguePage::show_download(const QString& entry_name, const QString& file_name,
                                  qint64 received, qint64 total, DownloadStage stage,
                                  DownloadEnd end)
{
    progress->show_status(entry_name, file_name, received, total, stage, end);
}

void CataloguePage::add_entry(int column, NameButton* button, const QString& place)
{
    keys->add(column, button);
    button->set_place(place);
}

void CataloguePage::follow_focus(QWidget* focused)
{
    // Focus that leaves the window keeps the line as it was.
    if (!focused || !isAncestorOf(focused))
        return;
    if (keys)
        keys->follow(focused);
    if (auto* entry = qobject_cast<NameButton*>(focused); entry && keys && keys->holds(entry))
        focused_line->show_entry(entry->place(), entry->whole_text());
    else
        focused_line->show_entry(QString(), QString());
}
