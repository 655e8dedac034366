#include "blender_link/DirectoryLink.h"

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
    std::error_code error;
    fs::remove(path, error);
    return error;
}

} // namespace directory_link
