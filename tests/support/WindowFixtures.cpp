#include "support/WindowFixtures.h"

AppEnvironment catalogue_environment(const TestServer& server, const QString& program_folder,
                                     const OpenStandIn& open,
                                     std::chrono::milliseconds hand_off_wait)
{
    AppEnvironment environment(PlatformLocations{QString(), QString(), test_stream_deck_app},
                               System::macos);
    environment.content_origin = server.origin();
    environment.catalogue.program_folder = program_folder;
    environment.catalogue.hand_off.open_command = open.command();
    environment.catalogue.hand_off.wait = hand_off_wait;
    environment.catalogue.transfer = test_transfer_settings(server);
    return environment;
}
