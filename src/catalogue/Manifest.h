#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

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

// A manifest from the content server: its body parsed as JSON, object members
// in document order (a repeated name in its first place, with its last value).
// The parsed value stays inside; a page reads what it shows through the two
// views below, in which entries of another shape than expected are skipped one
// by one and the rest is kept.
class Manifest {
public:
    // No data if the body is not exactly UTF-8 JSON (a byte-order mark
    // included) or if it nests deeper than 64 levels.
    static std::optional<Manifest> parse(const QByteArray& body);

    std::vector<ProfileCategory> profile_categories() const;
    std::vector<CatalogueEntry> icon_packs() const;

    // The parsed text; Manifest.cpp alone knows its shape.
    struct Value;

private:
    explicit Manifest(std::shared_ptr<const Value> value);

    std::shared_ptr<const Value> value;
};
