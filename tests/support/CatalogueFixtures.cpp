#include "support/CatalogueFixtures.h"

TransferSettings test_transfer_settings(const TestServer& server)
{
    TransferSettings settings;
    settings.trusted_authorities = server.ca_file();
    settings.limits.connect_timeout = std::chrono::seconds(2);
    settings.limits.stall_time = std::chrono::seconds(1);
    return settings;
}

CatalogueSettings catalogue_settings(const TestServer& server, const QString& program_folder,
                                     const OpenStandIn& open,
                                     std::chrono::milliseconds hand_off_wait)
{
    CatalogueSettings settings;
    settings.program_folder = program_folder;
    settings.hand_off.open_command = open.command();
    settings.hand_off.wait = hand_off_wait;
    settings.transfer = test_transfer_settings(server);
    return settings;
}
