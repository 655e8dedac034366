#pragma once

#include "app/PlatformLocations.h"

#include <QString>

#include <optional>

// What App takes from the computer it runs on. The program uses
// AppEnvironment::of_this_computer(); tests hand App one of their own.
struct AppEnvironment {
    std::optional<PlatformLocations> locations;
    QString system_name;

    static AppEnvironment of_this_computer();
};
