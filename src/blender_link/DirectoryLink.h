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

// Deletes the link at `path`, never its target. Whatever else stands there (a
// real folder, even an empty one put in the link's place a moment ago) stays
// and gives an error.
std::error_code remove(const std::filesystem::path& path);

// Windows: makes create() build junctions even where the user may create
// symbolic links, so that tests on machines whose users hold that right (the
// CI runners are administrators) still take the junction path. Elsewhere links
// are always symbolic links and this changes nothing.
void set_force_junction_for_tests(bool force);

} // namespace directory_link
