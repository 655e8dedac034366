#include "blender_link/BlenderScan.h"

#include "app/shared/Diagnostics.h"
#include "app/shared/FsPath.h"

namespace fs = std::filesystem;

bool is_supported_version_name(const QString& name)
{
    qsizetype digits = 0;
    while (digits < name.size() && name[digits] >= u'0' && name[digits] <= u'9')
        ++digits;
    if (digits == 0)
        return false;
    // Read as text, so that no number is too long: leading zeros aside, two
    // digits or more are at least 10.
    const QStringView number = QStringView(name).left(digits);
    qsizetype first = 0;
    while (first < digits - 1 && number[first] == u'0')
        ++first;
    return digits - first > 1 || number[first] >= u'4';
}

std::optional<VersionFolders> scan_blender_folders(const QString& blender_path)
{
    const auto report = [&blender_path](const std::error_code& error) {
        print_line(QStringLiteral("Cannot read the Blender folder ") + blender_path +
                   QStringLiteral(": ") + system_error_text(error));
    };

    std::error_code error;
    fs::directory_iterator entries(to_fs_path(blender_path), error);
    if (error) {
        // No Blender configuration for this user is no failure: there is nothing to link.
        if (error != std::errc::no_such_file_or_directory)
            report(error);
        return std::nullopt;
    }

    VersionFolders folders;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path entry = entries->path();
        QString name;
        try {
            name = from_fs_path(entry.filename());
        } catch (const std::system_error&) {
            // A name the system cannot put in Unicode (bytes that are no UTF-8
            // on Linux) is no Blender version, and no path can be shown for it.
            continue;
        }
        std::error_code ignored;
        if (!fs::is_directory(entry, ignored) || !is_supported_version_name(name))
            continue;
        const fs::path link = entry / "scripts" / "addons" / to_fs_path(addon_link_name);
        folders.push_back({name, from_fs_path(link), fs::is_directory(link, ignored)});
    }
    if (error)
        report(error);
    return folders;
}
