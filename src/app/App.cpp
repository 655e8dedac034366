#include "app/App.h"

#include "app/StyleSheet.h"
#include "app/SystemName.h"
#include "catalogue/ContentClient.h"
#include "catalogue/ContentServer.h"

#include <QIcon>
#include <QStackedWidget>
#include <QVBoxLayout>

App::App() : App(AppEnvironment::of_this_computer()) {}

App::App(AppEnvironment given) : environment(std::move(given))
{
    const ContentUrls urls = content_urls_for(environment.content_origin);
    profiles_url = urls.profiles_url;
    profiles_manifest_url = urls.profiles_manifest_url;
    icons_url = urls.icons_url;
    icons_manifest_url = urls.icons_manifest_url;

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

ContentClient& App::content_client()
{
    if (!client)
        client = std::make_unique<ContentClient>(environment.idle_limit);
    return *client;
}

void App::finish_page(QWidget* page)
{
    stack->addWidget(page);
    stack->setCurrentWidget(page);
}
