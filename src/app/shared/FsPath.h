#pragma once

#include <QString>

#include <filesystem>

// Paths cross between QString and std::filesystem through UTF-16, so that
// non-ASCII user and folder names survive on every system.
inline std::filesystem::path to_fs_path(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

inline QString from_fs_path(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

// The system's own wording for a failure.
inline QString system_error_text(const std::error_code& error)
{
    return QString::fromLocal8Bit(error.message());
}
