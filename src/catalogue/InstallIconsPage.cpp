#include "app/App.h"
#include "app/PageFrame.h"
#include "catalogue/FileUrl.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void App::show_install_icons()
{
    // This page's title alone takes the plain label style.
    const PageFrame frame = make_page_frame(
        QStringLiteral("Install Icons Pack"),
        QStringLiteral("After the Icons Pack is downloaded, the installation process for the "
                       "Stream Deck app icons will begin automatically. The Icons Pack will be "
                       "saved in the Downloads folder."),
        false);
    frame.content->setAlignment(Qt::AlignTop);
    frame.content->addWidget(frame.description);

    const std::optional<Manifest> manifest = get_manifest(icons_manifest_url);

    const std::vector<CatalogueEntry> packs =
        manifest ? icon_packs(*manifest) : std::vector<CatalogueEntry>{};
    for (const CatalogueEntry& pack : packs) {
        const QString url = resolve_file_url(icons_url, pack.file);
        auto* button = new QPushButton(as_button_text(pack.name));
        button->setObjectName(button_large);
        connect(button, &QPushButton::clicked, this,
                [this, file = pack.file, url] { save_and_open_file(file, url); });
        frame.content->addWidget(button);
    }

    finish_page(frame.page);
}
