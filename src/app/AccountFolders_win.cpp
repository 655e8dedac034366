#include "app/AccountFolders.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Need what windows.h declares.
#include <knownfolders.h>
#include <shlobj.h>

namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id)
{
    wchar_t* path = nullptr;
    // KF_FLAG_DONT_VERIFY: the folder's place even where it does not exist yet.
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(result) && path && path[0] != L'\0')
        folder = std::filesystem::path(path);
    // Freed whether the call succeeded or not.
    CoTaskMemFree(path);
    return folder;
}

} // namespace

namespace account_folders {

std::optional<std::filesystem::path> roaming_app_data()
{
    return known_folder(FOLDERID_RoamingAppData);
}

std::optional<std::filesystem::path> home()
{
    return known_folder(FOLDERID_Profile);
}

} // namespace account_folders
