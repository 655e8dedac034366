#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// A manifest as parsed, object members in document order.
using Manifest = nlohmann::ordered_json;

// Parses a manifest's body as UTF-8 JSON; no data if it is not exactly that (a
// byte-order mark included) or if it nests deeper than 64 levels.
std::optional<Manifest> parse_manifest(const QByteArray& body);

// One entry a page shows: a display name and its file value.
struct CatalogueEntry {
    QString name;
    QString file;
};

struct DeviceType {
    QString label;
    std::vector<CatalogueEntry> profiles;
};

struct ProfileCategory {
    QString title;
    std::vector<DeviceType> device_types;
};

// What the pages show of a manifest, in document order. Entries of another
// shape than expected are skipped one by one; the rest is kept.
std::vector<ProfileCategory> profile_categories(const Manifest& manifest);
std::vector<CatalogueEntry> icon_packs(const Manifest& manifest);
