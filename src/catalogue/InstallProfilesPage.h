#pragma once

#include "catalogue/CataloguePage.h"
#include "catalogue/Manifest.h"

#include <optional>

// The Install Profiles page: one column per category of the profiles manifest,
// side by side and of equal width, each with its device types and one button
// per profile.
class InstallProfilesPage : public CataloguePage {
    Q_OBJECT

public:
    // No data (the fetch failed) shows the header and description only.
    // File values resolve against `profiles_url`.
    InstallProfilesPage(const std::optional<Manifest>& manifest, const QString& profiles_url);
};
