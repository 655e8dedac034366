// The account's known folders, asked of the system: the same folders the
// environment names for a plain account, and still the system's when the
// environment says otherwise.
#include "app/AccountFolders.h"

#include "SeamTests.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace fs = std::filesystem;
using namespace seam_tests;

namespace {

fs::path from_environment(const wchar_t* name)
{
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(name, value, 32768);
    check(length > 0 && length < 32768, "the environment has no " + utf8(name));
    return fs::path(value);
}

void expect_folder(const std::optional<fs::path>& folder, const wchar_t* variable)
{
    check(folder.has_value(), "the system gave no folder");
    check(folder->is_absolute(), utf8(folder->native()) + " is not absolute");
    check(fs::is_directory(*folder), utf8(folder->native()) + " is no folder");
    const fs::path named = from_environment(variable);
    check(fs::equivalent(*folder, named),
          utf8(folder->native()) + " is not " + utf8(variable) + "'s " + utf8(named.native()));
}

// The environment's word is not taken: a variable changed in the process
// leaves the answer as it was.
void ignores_the_environment(std::optional<fs::path> (*folder)(), const wchar_t* variable)
{
    const std::optional<fs::path> before = folder();
    const fs::path named = from_environment(variable);
    TemporaryFolder elsewhere;
    SetEnvironmentVariableW(variable, elsewhere.path().c_str());
    const std::optional<fs::path> after = folder();
    SetEnvironmentVariableW(variable, named.c_str());
    check(before.has_value() && before == after,
          "the answer followed " + utf8(variable) + " to " +
              (after ? utf8(after->native()) : std::string("nothing")));
}

[[maybe_unused]] const int account_folders_table =
    add_table("known folders",
              {
                  {"the Roaming AppData folder", Needs::nothing,
                   [] { expect_folder(account_folders::roaming_app_data(), L"APPDATA"); }},
                  {"the profile folder", Needs::nothing,
                   [] { expect_folder(account_folders::home(), L"USERPROFILE"); }},
                  {"the Roaming AppData folder, APPDATA changed", Needs::nothing,
                   [] { ignores_the_environment(account_folders::roaming_app_data, L"APPDATA"); }},
                  {"the profile folder, USERPROFILE changed", Needs::nothing,
                   [] { ignores_the_environment(account_folders::home, L"USERPROFILE"); }},
              });

} // namespace
