#pragma once

#include "catalogue/CataloguePage.h"
#include "catalogue/Manifest.h"

#include <optional>

// The Install Icons Pack page: one large button per icon pack of the icons
// manifest, below the description.
class InstallIconsPage : public CataloguePage {
    Q_OBJECT

public:
    // No data (the fetch failed) shows the header and description only.
    // File values resolve against `icons_url`.
    InstallIconsPage(const std::optional<Manifest>& manifest, const QString& icons_url);
};
