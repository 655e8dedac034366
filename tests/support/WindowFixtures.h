#pragma once

#include "app/AppEnvironment.h"
#include "support/CatalogueFixtures.h"

#include <chrono>

// A macOS App environment that fetches from `server`, saves into `program_folder`
// and opens through `open`, with short waits.
AppEnvironment
catalogue_environment(const TestServer& server, const QString& program_folder,
                      const OpenStandIn& open,
                      std::chrono::milliseconds hand_off_wait = std::chrono::milliseconds(50));
