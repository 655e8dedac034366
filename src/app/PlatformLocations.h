#pragma once

#include "app/shared/System.h"

#include <QString>

#include <optional>

// The three places on this computer that the program works with. Absent as a
// whole on a system other than Windows and macOS.
struct PlatformLocations {
    QString blender_path;    // Blender's per-user configuration root, one folder per version
    QString plugin_path;     // the plugin's Blender add-on folder, target of every link
    QString stream_deck_app; // the Stream Deck desktop application
};

// The locations for a system (Windows, macOS, any other), the
// value of USERNAME (Windows; absent when unset), the user's home folder and
// the Roaming AppData folder that Windows reports (absent when it gives none).
// On Windows the Roaming folder decides; without it, C:\Users\{USERNAME}, and
// without USERNAME the home folder, stands for the profile.
std::optional<PlatformLocations>
platform_locations_for(System system, const std::optional<QString>& user_name, const QString& home,
                       const std::optional<QString>& roaming_app_data = std::nullopt);

// What the locations are made of on this computer.
struct LocationSources {
    std::optional<QString> user_name;        // USERNAME, absent when unset
    QString home;                            // the user's home folder
    std::optional<QString> roaming_app_data; // Windows: the system's Roaming AppData folder
};

// Reads the sources for `system` from this process: USERNAME from the
// environment (never USER); the home folder from HOME when it holds a path,
// else the account's own (on Windows always its profile folder, since HOME is
// no Windows setting); the Roaming AppData folder from Windows. The program
// reads its environment here and nowhere else.
LocationSources location_sources_of_this_process(System system);

// The locations of this computer, settled on the first call and kept for the
// process's lifetime. The first call on an unsupported system prints the notice,
// which is why start-up makes that call before the GUI exists.
const std::optional<PlatformLocations>& settled_platform_locations();
