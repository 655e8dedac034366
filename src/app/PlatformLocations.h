#pragma once

#include <QString>

#include <optional>

// The three places on this computer that the program works with. Absent as a
// whole on a system other than Windows and macOS.
struct PlatformLocations {
    QString blender_path;    // Blender's per-user configuration root, one folder per version
    QString plugin_path;     // the plugin's Blender add-on folder, target of every link
    QString stream_deck_app; // the Stream Deck desktop application
};

// The locations for a system name ("Windows", "Darwin", anything else), the
// value of USERNAME (Windows; absent when unset) and the user's home folder.
std::optional<PlatformLocations> platform_locations_for(const QString& system_name,
                                                        const std::optional<QString>& user_name,
                                                        const QString& home);

// The locations of this computer, settled on the first call and kept for the
// process's lifetime. The first call on an unsupported system prints the notice,
// which is why start-up makes that call before the GUI exists.
const std::optional<PlatformLocations>& settled_platform_locations();

inline const QString unsupported_system_notice =
    QStringLiteral("Only Windows and MacOS are supported!");
