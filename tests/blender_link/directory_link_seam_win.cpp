// Directory links on Windows, both kinds the program makes: what stands on
// disk after each call, read back through the file system itself.
#include "blender_link/DirectoryLink.h"

#include "SeamTests.h"

namespace fs = std::filesystem;
using namespace seam_tests;

namespace {

enum class Kind { symbolic_link, junction };

// The setting belongs to the whole process, so it lasts exactly as long as this object. The
// destructor puts it to false, not to its earlier value, so an inner Forced would end an outer
// one's effect early.
struct Forced {
    explicit Forced(Kind kind)
    {
        directory_link::set_force_junction_for_tests(kind == Kind::junction);
    }
    ~Forced() { directory_link::set_force_junction_for_tests(false); }
};

std::string message(const std::error_code& error)
{
    return error ? error.message() + " (" + std::to_string(error.value()) + ")" : "no error";
}

// A link to a folder of add-on files, where Blender looks for it.
struct LinkedAddon {
    // Declared before `link`, whose initialiser calls blender.path(): members are built in the
    // order of declaration.
    TemporaryFolder blender;
    TemporaryFolder plugin;
    fs::path link = blender.path() / L"vantorix_streamdeck_blender";

    // The setting is forced for create() alone. By the time a test calls is_link() or remove() it
    // is off again, so those have to tell the kind from what is on disk.
    explicit LinkedAddon(Kind kind)
    {
        write_file(plugin.path() / L"__init__.py", "add-on");
        const Forced forced(kind);
        const std::error_code error = directory_link::create(link, plugin.path());
        check(!error, "create: " + message(error));
    }
};

void creates(Kind kind)
{
    const LinkedAddon addon(kind);
    check(directory_link::is_link(addon.link), "is_link() does not see the link");
    const std::optional<std::string> through = read_file(addon.link / L"__init__.py");
    check(through == std::optional<std::string>("add-on"),
          "the add-on is not readable through the link");
}

void reads_back(Kind kind)
{
    const LinkedAddon addon(kind);
    std::error_code error;
    // canonical() follows the link, and equivalent() then compares the folders themselves, not the
    // spelling of their paths, so a short name or a different case does not fail the test.
    const fs::path target = fs::canonical(addon.link, error);
    check(!error, "the link cannot be followed: " + message(error));
    check(fs::equivalent(target, addon.plugin.path()),
          "the link leads to " + utf8(target.native()));
}

void removes(Kind kind)
{
    const LinkedAddon addon(kind);
    const std::error_code error = directory_link::remove(addon.link);
    check(!error, "remove: " + message(error));
    // symlink_status() looks at the link itself. A plain exists(link) would follow it, and would
    // call a link whose target is gone absent.
    check(!fs::exists(fs::symlink_status(addon.link)), "the link is still there");
    check(read_file(addon.plugin.path() / L"__init__.py") == std::optional<std::string>("add-on"),
          "the link's target lost its file");
}

void refuses_something_at_the_name(Kind kind)
{
    TemporaryFolder blender;
    TemporaryFolder plugin;
    const fs::path link = blender.path() / L"vantorix_streamdeck_blender";
    // The folder is left empty on purpose of the case: a junction can be set on an empty folder,
    // so the refusal has to come from the name being taken, not from any contents.
    fs::create_directory(link);
    const Forced forced(kind);
    const std::error_code error = directory_link::create(link, plugin.path());
    // Compared with a portable condition, so any system code that maps to file_exists will do.
    check(error == std::errc::file_exists, "create over a folder: " + message(error));
    check(fs::is_directory(fs::symlink_status(link)) && !directory_link::is_link(link),
          "the folder at the name did not stay");
}

void remove_spares_a_real_folder()
{
    TemporaryFolder blender;
    const fs::path folder = blender.path() / L"vantorix_streamdeck_blender";
    fs::create_directory(folder);
    // The file makes a loss visible: a remove() that cleared the folder and then reported an error
    // would still fail the last check.
    write_file(folder / L"__init__.py", "user's own");
    check(!directory_link::is_link(folder), "is_link() takes a real folder for a link");
    const std::error_code error = directory_link::remove(folder);
    check(static_cast<bool>(error), "removing a real folder reported success");
    check(read_file(folder / L"__init__.py") == std::optional<std::string>("user's own"),
          "the real folder lost its file");
}

// The initialiser is what registers the cases, while the program's static objects are built; the
// number itself is not used.
[[maybe_unused]] const int directory_link_table = add_table(
    "directory links",
    {
        {"a symbolic link created", Needs::symbolic_links, [] { creates(Kind::symbolic_link); }},
        {"a symbolic link read back", Needs::symbolic_links,
         [] { reads_back(Kind::symbolic_link); }},
        {"a symbolic link removed, its target kept", Needs::symbolic_links,
         [] { removes(Kind::symbolic_link); }},
        {"a symbolic link refused over a folder", Needs::symbolic_links,
         [] { refuses_something_at_the_name(Kind::symbolic_link); }},
        {"a junction created", Needs::junctions, [] { creates(Kind::junction); }},
        {"a junction read back", Needs::junctions, [] { reads_back(Kind::junction); }},
        {"a junction removed, its target kept", Needs::junctions, [] { removes(Kind::junction); }},
        {"a junction refused over a folder", Needs::nothing,
         [] { refuses_something_at_the_name(Kind::junction); }},
        {"a real folder refused by remove", Needs::nothing, remove_spares_a_real_folder},
    });

} // namespace
