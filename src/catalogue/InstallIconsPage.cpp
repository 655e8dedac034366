#include "catalogue/InstallIconsPage.h"

#include "app/StyleSheet.h"
#include "catalogue/FileUrl.h"

#include <QPushButton>
#include <QVBoxLayout>

InstallIconsPage::InstallIconsPage(const std::optional<Manifest>& manifest,
                                   const QString& icons_url)
    // This page's title alone takes the plain label style.
    : SubPageFrame(QStringLiteral("Install Icons Pack"), TitleStyle::plain,
                   QStringLiteral("After the Icons Pack is downloaded, the installation process "
                                  "for the Stream Deck app icons will begin automatically. The "
                                  "Icons Pack will be saved in the Downloads folder."))
{
    const std::vector<CatalogueEntry> packs =
        manifest ? manifest->icon_packs() : std::vector<CatalogueEntry>{};
    for (const CatalogueEntry& pack : packs) {
        const QString url = resolve_file_url(icons_url, pack.file);
        auto* button = new QPushButton(as_button_text(pack.name));
        button->setObjectName(button_large);
        connect(button, &QPushButton::clicked, this,
                [this, file = pack.file, url] { emit download_requested(file, url); });
        content()->addWidget(button);
    }
}
