#include "catalogue/Manifests.h"

namespace {

// Deeper than any manifest needs; a bound, so that a hostile answer cannot make
// the parser's work and memory grow without end.
constexpr int max_nesting = 64;

struct TooDeep {};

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
    const auto bound_depth = [](int depth, Manifest::parse_event_t event, Manifest&) {
        if (depth >= max_nesting && (event == Manifest::parse_event_t::object_start ||
                                     event == Manifest::parse_event_t::array_start))
            throw TooDeep{};
        return true;
    };
    try {
        Manifest manifest = Manifest::parse(body.cbegin(), body.cend(), bound_depth, false);
        if (manifest.is_discarded())
            return std::nullopt;
        return manifest;
    } catch (const TooDeep&) {
        return std::nullopt;
    }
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
