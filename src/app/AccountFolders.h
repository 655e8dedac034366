#pragma once

#include <filesystem>
#include <optional>

// Folders that the system records for the logged-in account, asked of the
// system itself rather than made up from the environment.
namespace account_folders {

// Windows: the Roaming AppData folder (the known folder
// FOLDERID_RoamingAppData), which follows renamed accounts, profiles on another
// drive and redirected folders. None elsewhere, or when the system gives none.
std::optional<std::filesystem::path> roaming_app_data();

// The account's home folder: POSIX, the one in the user database (getpwuid);
// Windows, the profile folder (FOLDERID_Profile). None when the system gives
// none.
std::optional<std::filesystem::path> home();

} // namespace account_folders
