#include "app/PlatformLocations.h"

#include "app/Diagnostics.h"
#include "app/SystemName.h"

#include <QDir>
#include <QtGlobal>

std::optional<PlatformLocations> platform_locations_for(const QString& system_name,
                                                        const std::optional<QString>& user_name,
                                                        const QString& home)
{
    if (system_name == windows_system_name) {
        // Without USERNAME the profile folder the system reports for this account
        // stands in for C:\Users\{USERNAME}.
        const QString profile = user_name ? QStringLiteral("C:\\Users\\") + *user_name
                                          : QString(home).replace(u'/', u'\\');
        const QString roaming = profile + QStringLiteral("\\AppData\\Roaming\\");
        return PlatformLocations{
            roaming + QStringLiteral("Blender Foundation\\Blender"),
            roaming + QStringLiteral("Elgato\\StreamDeck\\Plugins\\com.vantorix.blender.sdPlugin"
                                     "\\vantorix_streamdeck_blender"),
            QStringLiteral("C:\\Program Files\\Elgato\\StreamDeck\\StreamDeck.exe"),
        };
    }
    if (system_name == macos_system_name) {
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

const std::optional<PlatformLocations>& settled_platform_locations()
{
    static const std::optional<PlatformLocations> locations = [] {
        const QString system_name = current_system_name();
        std::optional<QString> user_name;
        if (qEnvironmentVariableIsSet("USERNAME"))
            user_name = qEnvironmentVariable("USERNAME");
        auto settled = platform_locations_for(system_name, user_name, QDir::homePath());
        if (!settled)
            print_line(unsupported_system_notice);
        return settled;
    }();
    return locations;
}
