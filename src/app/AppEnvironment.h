#pragma once

#include "app/PlatformLocations.h"
#include "app/shared/System.h"
#include "catalogue/CatalogueOperations.h"

#include <QString>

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
    // The catalogue's settings: where downloads are saved, the hand-off, the
    // transfers. The system and the Stream Deck app it works with are this
    // environment's `system` and `locations`.
    CatalogueSettings catalogue;

    static AppEnvironment of_this_computer();
    static QString default_content_origin();
};
