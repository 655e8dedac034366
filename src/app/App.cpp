#include "app/App.h"

#include "app/DownloadProgress.h"
#include "app/PageFrame.h"
#include "app/StyleSheet.h"
#include "app/SystemName.h"
#include "catalogue/CatalogueOperations.h"
#include "catalogue/ContentServer.h"

#include <QIcon>
#include <QStackedWidget>
#include <QVBoxLayout>

App::App() : App(AppEnvironment::of_this_computer()) {}

App::App(AppEnvironment environment) : environment(std::move(environment))
{
    const ContentUrls urls = content_urls_for(this->environment.content_origin);
    profiles_url = urls.profiles_url;
    profiles_manifest_url = urls.profiles_manifest_url;
    icons_url = urls.icons_url;
    icons_manifest_url = urls.icons_manifest_url;

    CatalogueSettings catalogue_settings;
    catalogue_settings.system_name = this->environment.system_name;
    if (this->environment.locations)
        catalogue_settings.stream_deck_app = this->environment.locations->stream_deck_app;
    catalogue_settings.download_folder = this->environment.program_folder;
    catalogue_settings.open_command = this->environment.open_command;
    catalogue_settings.shell_open = this->environment.shell_open;
    catalogue_settings.hand_off_wait = this->environment.hand_off_wait;
    catalogue_settings.transfer_limits = this->environment.transfer_limits;
    catalogue = std::make_unique<CatalogueOperations>(std::move(catalogue_settings));

    setWindowTitle(QStringLiteral("Vantorix Blender Components"));
    // Looked up in the working directory; a missing or unreadable file leaves the
    // system's icon.
    if (this->environment.system_name == windows_system_name) {
        const QIcon icon(QStringLiteral("vantorix-icon.ico"));
        if (!icon.availableSizes().isEmpty())
            setWindowIcon(icon);
    }
    setGeometry(100, 100, 700, 700);
    setStyleSheet(app_style_sheet);

    stack = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stack);

    show_home();
}

App::~App() = default;

std::optional<Manifest> App::get_manifest(const QString& url)
{
    return catalogue->get_manifest(url);
}

void App::save_and_open_file(const QString& filename, const QString& url)
{
    // The page that asked shows the download's progress at its foot.
    DownloadProgress* progress = stack->currentWidget()->findChild<DownloadProgress*>();
    catalogue->save_and_open_file(filename, url, [progress](const DownloadStatus& status) {
        if (progress)
            progress->show_status(status.file_name, status.progress.received, status.progress.total,
                                  status.running);
    });
}

Outcome<> App::open_file(const QString& file_path)
{
    return catalogue->open_file(file_path);
}

void App::finish_page(QWidget* page)
{
    // A sub-page's download bar stands below everything else on it.
    if (auto* progress = page->findChild<DownloadProgress*>())
        page->layout()->addWidget(progress);
    stack->addWidget(page);
    stack->setCurrentWidget(page);
}
