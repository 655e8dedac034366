#include "catalogue/Manifests.h"

namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The members of an object whose values are strings: display name and file value.
std::vector<CatalogueEntry> entries_of(const Manifest& object)
{
    std::vector<CatalogueEntry> entries;
    if (!object.is_object())
        return entries;
    for (const auto& [name, file] : object.items())
        if (file.is_string())
            entries.push_back({text(name), text(file.get_ref<const std::string&>())});
    return entries;
}

} // namespace

std::optional<Manifest> parse_manifest(const QByteArray& body)
{
    // The parser would skip a byte-order mark; a manifest must not have one.
    if (body.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    Manifest manifest = Manifest::parse(body.cbegin(), body.cend(), nullptr, false);
    if (manifest.is_discarded())
        return std::nullopt;
    return manifest;
}

std::vector<ProfileCategory> profile_categories(const Manifest& manifest)
{
    std::vector<ProfileCategory> categories;
    if (!manifest.is_object())
        return categories;
    for (const auto& [title, device_types] : manifest.items()) {
        if (!device_types.is_object())
            continue;
        ProfileCategory category{text(title), {}};
        for (const auto& [label, profiles] : device_types.items())
            if (profiles.is_object())
                category.device_types.push_back({text(label), entries_of(profiles)});
        categories.push_back(std::move(category));
    }
    return categories;
}

std::vector<CatalogueEntry> icon_packs(const Manifest& manifest)
{
    return entries_of(manifest);
}
