#include "app/PlatformLocations.h"

#include "app/AccountFolders.h"
#include "app/shared/Diagnostics.h"
#include "app/shared/FsPath.h"
#include "app/shared/System.h"

#include <QtGlobal>

namespace {

std::optional<QString> environment_variable(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

std::optional<QString> as_text(const std::optional<std::filesystem::path>& folder)
{
    if (!folder)
        return std::nullopt;
    return from_fs_path(*folder);
}

} // namespace

std::optional<PlatformLocations>
platform_locations_for(System system, const std::optional<QString>& user_name, const QString& home,
                       const std::optional<QString>& roaming_app_data)
{
    if (system == System::windows) {
        QString roaming;
        if (roaming_app_data && !roaming_app_data->isEmpty()) {
            roaming = QString(*roaming_app_data).replace(u'/', u'\\');
        } else {
            // Without USERNAME the profile folder the system reports for this
            // account stands in for C:\Users\{USERNAME}.
            const QString profile = user_name ? QStringLiteral("C:\\Users\\") + *user_name
                                              : QString(home).replace(u'/', u'\\');
            roaming = profile + QStringLiteral("\\AppData\\Roaming");
        }
        if (!roaming.endsWith(u'\\'))
            roaming += u'\\';
        return PlatformLocations{
            roaming + QStringLiteral("Blender Foundation\\Blender"),
            roaming + QStringLiteral("Elgato\\StreamDeck\\Plugins\\com.vantorix.blender.sdPlugin"
                                     "\\vantorix_streamdeck_blender"),
            QStringLiteral("C:\\Program Files\\Elgato\\StreamDeck\\StreamDeck.exe"),
        };
    }
    if (system == System::macos) {
        const QString support = home + QStringLiteral("/Library/Application Support/");
        return PlatformLocations{
            support + QStringLiteral("Blender"),
            support + QStringLiteral("com.elgato.StreamDeck/Plugins/com.vantorix.blender.sdPlugin/"
                                     "vantorix_streamdeck_blender"),
            QStringLiteral("/Applications/Elgato Stream Deck.app"),
        };
    }
    return std::nullopt;
}

LocationSources location_sources_of_this_process(System system)
{
    LocationSources sources;
    sources.user_name = environment_variable("USERNAME");
    if (system == System::windows) {
        sources.home = as_text(account_folders::home()).value_or(QString());
        sources.roaming_app_data = as_text(account_folders::roaming_app_data());
    } else {
        // An empty HOME names no folder; Qt would take it for "/".
        const std::optional<QString> home = environment_variable("HOME");
        sources.home =
            home && !home->isEmpty() ? *home : as_text(account_folders::home()).value_or(QString());
    }
    return sources;
}

const std::optional<PlatformLocations>& settled_platform_locations()
{
    static const std::optional<PlatformLocations> locations = [] {
        const System system = current_system();
        const LocationSources sources = location_sources_of_this_process(system);
        auto settled = platform_locations_for(system, sources.user_name, sources.home,
                                              sources.roaming_app_data);
        if (!settled)
            print_line(unsupported_system_notice);
        return settled;
    }();
    return locations;
}
