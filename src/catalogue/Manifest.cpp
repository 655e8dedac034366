#include "catalogue/Manifest.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <utility>

// The parsed text, as much of it as the pages read: objects with their members
// in document order, strings, and every other value as "other". Values sit in
// one array and refer to each other by index.
struct Manifest::Value {
    struct Node {
        enum class Kind { object, string, other };
        Kind kind = Kind::other;
        QString text;                                 // a string's text
        std::vector<std::pair<QString, int>> members; // an object's names and values
    };

    std::vector<Node> nodes; // the document's value first
};

namespace {

using Node = Manifest::Value::Node;
using Json = nlohmann::json;

// Deeper than any manifest needs; a bound, so that a hostile answer cannot make
// the parser's work and memory grow without end.
constexpr int max_nesting = 64;

// Builds the nodes as the parser reads the text, in one pass and in time
// linear in its length: each object finds a repeated name through a hash of
// its own (nlohmann's ordered_json searches its members one by one, which makes
// an object of 100,000 names take minutes). A repeated name keeps its first
// place and takes its last value, as the JSON libraries of browsers do.
class TreeBuilder : public nlohmann::json_sax<Json> {
public:
    explicit TreeBuilder(std::vector<Node>& built) : nodes(built) {}

    bool null() override { return add(Node::Kind::other); }
    bool boolean(bool) override { return add(Node::Kind::other); }
    bool number_integer(number_integer_t) override { return add(Node::Kind::other); }
    bool number_unsigned(number_unsigned_t) override { return add(Node::Kind::other); }
    bool number_float(number_float_t, const string_t&) override { return add(Node::Kind::other); }
    bool binary(binary_t&) override { return add(Node::Kind::other); }
    bool string(string_t& text) override
    {
        if (!add(Node::Kind::string))
            return false;
        if (!inside_array())
            nodes.back().text = QString::fromStdString(text);
        return true;
    }

    bool start_object(std::size_t) override
    {
        if (!add(Node::Kind::object))
            return false;
        open.push_back({inside_array() ? -1 : static_cast<int>(nodes.size()) - 1, {}, {}});
        return static_cast<int>(open.size()) <= max_nesting;
    }
    bool key(string_t& name) override
    {
        open.back().pending_name = QString::fromStdString(name);
        return true;
    }
    bool end_object() override
    {
        open.pop_back();
        return true;
    }

    // What an array holds, no page reads: it is parsed, not kept.
    bool start_array(std::size_t) override
    {
        if (!add(Node::Kind::other))
            return false;
        open.push_back({-1, {}, {}});
        return static_cast<int>(open.size()) <= max_nesting;
    }
    bool end_array() override
    {
        open.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    // An object or array being read; `node` is -1 for one that is not kept.
    struct Open {
        int node;
        QString pending_name;
        QHash<QString, std::size_t> place_of; // a member's place, by its name
    };

    bool inside_array() const { return !open.empty() && open.back().node < 0; }

    // A new value, as the document's value or as the pending member of the
    // innermost object; nothing is kept inside an array.
    bool add(Node::Kind kind)
    {
        if (inside_array())
            return true;
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(Node{kind, {}, {}});
        if (open.empty())
            return true;
        Open& object = open.back();
        auto& members = nodes[static_cast<std::size_t>(object.node)].members;
        if (const auto seen = object.place_of.constFind(object.pending_name);
            seen != object.place_of.constEnd())
            members[*seen].second = index;
        else {
            object.place_of.insert(object.pending_name, members.size());
            members.emplace_back(object.pending_name, index);
        }
        return true;
    }

    std::vector<Node>& nodes;
    std::vector<Open> open;
};

// The members of an object whose values are strings: display name and file value.
std::vector<CatalogueEntry> entries_of(const std::vector<Node>& nodes, const Node& object)
{
    std::vector<CatalogueEntry> entries;
    if (object.kind != Node::Kind::object)
        return entries;
    for (const auto& [name, index] : object.members)
        if (const Node& file = nodes[static_cast<std::size_t>(index)];
            file.kind == Node::Kind::string)
            entries.push_back({name, file.text});
    return entries;
}

} // namespace

Manifest::Manifest(std::shared_ptr<const Value> parsed) : value(std::move(parsed)) {}

std::optional<Manifest> Manifest::parse(const QByteArray& body)
{
    // The parser would skip a byte-order mark; a manifest must not have one.
    if (body.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    auto parsed = std::make_shared<Value>();
    TreeBuilder builder(parsed->nodes);
    if (!Json::sax_parse(body.cbegin(), body.cend(), &builder) || parsed->nodes.empty())
        return std::nullopt;
    return Manifest(std::move(parsed));
}

std::vector<ProfileCategory> Manifest::profile_categories() const
{
    const std::vector<Node>& nodes = value->nodes;
    const auto node = [&nodes](int index) -> const Node& {
        return nodes[static_cast<std::size_t>(index)];
    };
    std::vector<ProfileCategory> categories;
    if (nodes.front().kind != Node::Kind::object)
        return categories;
    for (const auto& [title, device_types] : nodes.front().members) {
        if (node(device_types).kind != Node::Kind::object)
            continue;
        ProfileCategory category{title, {}};
        for (const auto& [label, profiles] : node(device_types).members)
            if (node(profiles).kind == Node::Kind::object)
                category.device_types.push_back({label, entries_of(nodes, node(profiles))});
        categories.push_back(std::move(category));
    }
    return categories;
}

std::vector<CatalogueEntry> Manifest::icon_packs() const
{
    return entries_of(value->nodes, value->nodes.front());
}
