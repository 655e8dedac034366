#include "catalogue/Manifest.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

struct Manifest::Value {
    Json json;
};

namespace {

// Deeper than any manifest needs; a bound, so that a hostile answer cannot make
// the parser's work and memory grow without end.
constexpr int max_nesting = 64;

// A first pass over the text that only follows its nesting: it stops at the
// first level too deep, before any value is built. (The parser's own callback
// could do the same, but it makes a long array of objects cost quadratic time.)
class NestingCheck : public nlohmann::json_sax<Json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++depth <= max_nesting; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth >= 0; }
    bool start_array(std::size_t) override { return ++depth <= max_nesting; }
    bool end_array() override { return --depth >= 0; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    int depth = 0;
};

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The members of an object whose values are strings: display name and file value.
std::vector<CatalogueEntry> entries_of(const Json& object)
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

Manifest::Manifest(std::shared_ptr<const Value> parsed) : value(std::move(parsed)) {}

std::optional<Manifest> Manifest::parse(const QByteArray& body)
{
    // The parser would skip a byte-order mark; a manifest must not have one.
    if (body.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    NestingCheck nesting;
    if (!Json::sax_parse(body.cbegin(), body.cend(), &nesting))
        return std::nullopt;
    Json json = Json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return Manifest(std::make_shared<const Value>(Value{std::move(json)}));
}

std::vector<ProfileCategory> Manifest::profile_categories() const
{
    const Json& manifest = value->json;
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

std::vector<CatalogueEntry> Manifest::icon_packs() const
{
    return entries_of(value->json);
}

QString Manifest::json_text() const
{
    return QString::fromStdString(value->json.dump());
}
