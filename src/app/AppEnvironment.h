#pragma once

#include "app/shared/Outcome.h"
#include "app/PlatformLocations.h"
#include "app/shared/System.h"
#include "catalogue/ContentClient.h"
#include "catalogue/FileWriter.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// What App takes from the computer it runs on. The program uses
// AppEnvironment::of_this_computer(); tests hand App one of their own.
struct AppEnvironment {
    AppEnvironment(std::optional<PlatformLocations> settled_locations, System running_system)
        : locations(std::move(settled_locations)), system(running_system)
    {
    }

    std::optional<PlatformLocations> locations;
    System system;

    // Scheme and host of the content server, without a trailing slash.
    QString content_origin = default_content_origin();
    // Where downloads are saved: the folder of the program's executable where
    // it can take a file and is no app bundle, else the user's Downloads folder.
    QString program_folder;
    QString downloads_folder;
    // The macOS command that opens an application or a file.
    QString open_command = QStringLiteral("/usr/bin/open");
    // The Windows shell's open action.
    std::function<Outcome<>(const QString& target)> shell_open = default_shell_open;
    // The pause between starting the Stream Deck app and handing it a file.
    std::chrono::milliseconds hand_off_wait{3000};
    // Time and size limits of fetches and downloads, and the authorities trusted.
    TransferLimits transfer_limits;
    // The kind of temporary file downloads are written to (FileWriter).
    FileWriter::Temporary temporary_files = FileWriter::Temporary::best;

    static AppEnvironment of_this_computer();
    static QString default_content_origin();
    static Outcome<> default_shell_open(const QString& target);
};
