#include "app/AccountFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace account_folders {

std::optional<std::filesystem::path> roaming_app_data()
{
    return std::nullopt;
}

std::optional<std::filesystem::path> home()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] == '\0')
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

} // namespace account_folders
