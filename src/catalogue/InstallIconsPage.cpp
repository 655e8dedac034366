#include "catalogue/InstallIconsPage.h"

#include "app/shared/NameButton.h"
#include "app/shared/StyleSheet.h"
#include "catalogue/FileUrl.h"
#include "catalogue/ShownEntries.h"
#include "catalogue/WidgetBatches.h"

#include <QPushButton>
#include <QVBoxLayout>

InstallIconsPage::InstallIconsPage(const std::optional<Manifest>& manifest,
                                   const QString& icons_url)
    // This page's title alone takes the plain label style.
    : CataloguePage(QStringLiteral("Install Icons Pack"), TitleStyle::plain,
                    QStringLiteral("After the Icons Pack is downloaded, the installation process "
                                   "for the Stream Deck app icons will begin automatically. The "
                                   "Icons Pack will be saved in the Downloads folder."),
                    CatalogueKeys::Arrangement::list)
{
    const std::vector<CatalogueEntry> packs =
        manifest ? manifest->icon_packs() : std::vector<CatalogueEntry>{};
    report_entries_not_shown(static_cast<qsizetype>(packs.size()));
    WidgetBatches batches(content());
    qsizetype shown = 0;
    for (const CatalogueEntry& pack : packs) {
        if (shown++ == entries_shown_at_most)
            break;
        auto* button = new NameButton(pack.name);
        button->setObjectName(button_large);
        // As wide as the page, and no wider: a long name is elided.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The address follows from the file value and the page's base alone:
        // it is worked out when the button is pressed.
        connect(button, &QPushButton::clicked, this,
                [this, file = pack.file, base = icons_url, name = pack.name] {
                    emit download_requested(file, resolve_file_url(base, file), name);
                });
        batches.add(button);
        add_entry(0, button);
    }
}
