// The program as main() runs it (start-up, the system's requests to end, the
// end), downloading one pack from the test server as soon as its window shows:
// for the tests that end it in the middle of that download, and those that
// follow it to its hand-off. With CLOSE_AFTER_MS its window is closed that long
// after it shows, as its close button closes it.
//
// Usage: download_until_ended ORIGIN CA_FILE PROGRAM_FOLDER [OPEN_COMMAND [CLOSE_AFTER_MS]]
#include "app/App.h"
#include "app/Program.h"
#include "catalogue/ContentUrls.h"
#include "catalogue/FileUrl.h"

#include <QTimer>

int main(int argc, char* argv[])
{
    if (argc < 4 || argc > 6)
        return 2;
    const QString origin = QString::fromLocal8Bit(argv[1]);
    const QString ca_file = QString::fromLocal8Bit(argv[2]);
    const QString program_folder = QString::fromLocal8Bit(argv[3]);
    const QString open_command =
        argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("/bin/true");
    const int close_after_ms = argc == 6 ? std::atoi(argv[5]) : -1;
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    // Qt takes no arguments of ours.
    int qt_argc = 1;
    return run_program(
        qt_argc, argv,
        [&] {
            AppEnvironment environment = AppEnvironment::of_this_computer();
            environment.content_origin = origin;
            environment.catalogue.transfer.trusted_authorities = ca_file;
            environment.catalogue.transfer.limits.stall_time = std::chrono::seconds(60);
            environment.catalogue.program_folder = program_folder;
            environment.system = System::macos;
            environment.catalogue.hand_off.open_command = open_command;
            environment.catalogue.hand_off.wait = std::chrono::milliseconds(100);
            environment.locations = PlatformLocations{
                QString(), QString(), QStringLiteral("/Applications/Elgato Stream Deck.app")};
            // The named temporary file, as on macOS: the one a kill could leave.
            environment.catalogue.temporary_files = FileWriter::Temporary::named;
            return environment;
        },
        [&](App& window) {
            if (close_after_ms >= 0)
                QTimer::singleShot(close_after_ms, &window, [&window] { window.close(); });
            window.save_and_open_file(value,
                                      resolve_file_url(content_urls_for(origin).icons_url, value));
        });
}
