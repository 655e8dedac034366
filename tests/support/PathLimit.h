#pragma once

#include <QString>

#include <optional>

// The longest path the system allows below `folder` (POSIX pathconf). None on
// Windows, where it depends on a machine setting and on the program's manifest.
std::optional<long> path_limit(const QString& folder);
