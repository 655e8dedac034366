#pragma once

#include "app/AppEnvironment.h"
#include "app/shared/Outcome.h"
#include "blender_link/BlenderScan.h"
#include "blender_link/LinkActions.h"
#include "catalogue/ContentUrls.h"
#include "catalogue/Manifest.h"

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CataloguePage;
class CatalogueOperations;
class QStackedWidget;
class SubPageFrame;

// The program's only window: a stack of pages of which one is shown at a time.
// Every page operation builds a new page from current data and makes it current;
// earlier pages stay hidden in the stack until the window closes, a sub-page
// as its header and foot alone once it is left. The work behind the pages is
// done in their rooms; App hands it over.
class App : public QWidget {
    Q_OBJECT

public:
    App();
    explicit App(AppEnvironment environment);
    ~App() override;

    void show_home();
    void show_link_to_blender();
    void show_install_profile();
    void show_install_icons();

    // Blender's version folders, or no data when there is no Blender configuration.
    std::optional<VersionFolders> get_blender_data();
    // Acts on one version folder, then rebuilds the Link to Blender page.
    void link_action(const QString& name, const QString& path, LinkAction action);

    std::optional<Manifest> get_manifest(const QString& url);
    void save_and_open_file(const QString& filename, const QString& url);
    // The end of a download's road: starts the Stream Deck app, waits, and
    // opens the saved file with it.
    Outcome<> open_file(const QString& file_path);

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Adds a sub-page to the stack, its "< Back" leading to a new Home page.
    // `choose_focus`, where given, gives the focus to one of the page's
    // buttons before the page shows; otherwise it starts on the first.
    void show_sub_page(SubPageFrame* page, const std::function<void()>& choose_focus = {});
    void show_page(QWidget* page, const std::function<void()>& choose_focus = {});
    // Adds a catalogue page, its downloads shown at its own foot.
    void show_catalogue_page(CataloguePage* page);
    // The Link to Blender page, its focus on a version's button where one is named.
    void build_link_page(const QString& focused_version);
    // A download that `page` asked for, for the entry named `entry_name`, its
    // progress shown at the page's foot.
    void download_for(CataloguePage* page, const QString& filename, const QString& url,
                      const QString& entry_name);
    // Moves the window, then shrinks it, until its frame lies inside the
    // screen's free area; where it fits, it stays where it is.
    void keep_on_screen();
    // What the window's frame adds around its inner area, as far as it is known.
    QMargins frame_margins() const;

    AppEnvironment environment;
    ContentUrls urls;
    std::unique_ptr<CatalogueOperations> catalogue;
    QStackedWidget* stack;
    // The frame that keep_on_screen() last reckoned with.
    QMargins checked_frame;
};
