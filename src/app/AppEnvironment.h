#pragma once

#include "app/PlatformLocations.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// What App takes from the computer it runs on. The program uses
// AppEnvironment::of_this_computer(); tests hand App one of their own.
struct AppEnvironment {
    AppEnvironment(std::optional<PlatformLocations> settled_locations, QString system)
        : locations(std::move(settled_locations)), system_name(std::move(system))
    {
    }

    std::optional<PlatformLocations> locations;
    QString system_name;

    // Scheme and host of the content server, without a trailing slash.
    QString content_origin = default_content_origin();
    // Where downloads are saved: the folder of the program's executable.
    QString program_folder;
    // The macOS command that opens an application or a file.
    QString open_command = QStringLiteral("/usr/bin/open");
    // The Windows shell's open action; an empty text means success.
    std::function<QString(const QString& target)> shell_open = default_shell_open;
    // The pause between starting the Stream Deck app and handing it a file.
    std::chrono::milliseconds hand_off_wait{3000};
    // How long a fetch or download may receive nothing before it fails.
    std::chrono::milliseconds idle_limit{30000};

    static AppEnvironment of_this_computer();
    static QString default_content_origin();
    static QString default_shell_open(const QString& target);
};
