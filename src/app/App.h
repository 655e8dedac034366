#pragma once

#include "app/AppEnvironment.h"
#include "catalogue/Manifests.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class CatalogueOperations;
class QStackedWidget;
struct PageFrame;

// The program's only window: a stack of pages of which one is shown at a time.
// Every page operation builds a new page from current data and makes it current;
// earlier pages stay hidden in the stack until the window closes.
class App : public QWidget {
    Q_OBJECT

public:
    App();
    explicit App(AppEnvironment environment);
    ~App() override;

    void show_home();
    void show_link_to_blender();
    void link_action(const QString& name, const QString& path, const QString& action);
    void show_install_profile();
    void show_install_icons();

    // The content server: manifests, downloads and the hand-off to the Stream Deck app.
    std::optional<Manifest> get_manifest(const QString& url);
    void save_and_open_file(const QString& filename, const QString& url);
    Outcome<> open_file(const QString& file_path);

    QStackedWidget* stack = nullptr;

    // The content server's addresses, fixed for the window's lifetime.
    QString profiles_url;
    QString profiles_manifest_url;
    QString icons_url;
    QString icons_manifest_url;

private:
    PageFrame make_page_frame(const QString& title, const QString& description, bool large_title);
    void finish_page(QWidget* page);

    AppEnvironment environment;
    std::unique_ptr<CatalogueOperations> catalogue;
};
