#include "blender_link/DirectoryLink.h"

#include <cerrno>

#include <unistd.h>

namespace fs = std::filesystem;

namespace directory_link {

std::error_code create(const fs::path& link, const fs::path& target)
{
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return error;
}

bool is_link(const fs::path& path)
{
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}

std::error_code remove(const fs::path& path)
{
    // unlink() never deletes a folder, so a real folder that took the link's
    // place after the check stays where it is.
    if (::unlink(path.c_str()) != 0)
        return {errno, std::generic_category()};
    return {};
}

void set_force_junction_for_tests(bool) {}

} // namespace directory_link
