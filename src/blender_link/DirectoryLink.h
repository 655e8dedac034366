#pragma once

#include <filesystem>
#include <system_error>

// Directory links as each system makes them. POSIX: symbolic links. Windows:
// directory symbolic links, or junctions where the user may not create those.
namespace directory_link {

// Creates a link at `link` to the folder `target`, which need not exist.
// Something already at `link` gives std::errc::file_exists.
std::error_code create(const std::filesystem::path& link, const std::filesystem::path& target);

// Whether `path` itself is a link (or junction), without following it.
bool is_link(const std::filesystem::path& path);

// Deletes the link at `path`, never its target.
std::error_code remove(const std::filesystem::path& path);

} // namespace directory_link
