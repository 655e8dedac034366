#pragma once

#include <QString>

#include <optional>
#include <vector>

// One Blender version folder that can take the add-on link.
struct BlenderVersionFolder {
    QString name; // the folder's name exactly as listed, shown on its button
    QString path; // where the link to the add-on stands or would stand
    bool exists;  // whether path resolved to a folder at scan time
};

// Version folders in the order the system listed them. Names are unique, as
// they come from one folder listing.
using VersionFolders = std::vector<BlenderVersionFolder>;

inline const QString addon_link_name = QStringLiteral("vantorix_streamdeck_blender");

// Whether a folder name stands for Blender 4 or later: it begins with a decimal
// number, read whole, of at least 4 ("4.2", "10.0"; not "3.6" or "config").
bool is_supported_version_name(const QString& name);

// Scans Blender's configuration root. No data when it does not exist or cannot
// be listed (the latter is reported with a line).
std::optional<VersionFolders> scan_blender_folders(const QString& blender_path);
