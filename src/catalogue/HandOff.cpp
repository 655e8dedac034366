#include "catalogue/HandOff.h"

#include "app/shared/Diagnostics.h"
#include "app/shared/FsPath.h"
#include "app/shared/OperationWait.h"
#include "catalogue/OpenCommand.h"
#include "catalogue/ShellOpen.h"

Outcome<> open_with_the_windows_shell(const QString& target)
{
    if (const std::error_code error = shell_open(target.toStdWString()))
        return Failure{system_error_text(error)};
    return {};
}

HandOff::HandOff(System running_system, std::optional<QString> app, HandOffSettings given)
    : system(running_system), stream_deck_app(std::move(app)), settings(std::move(given))
{
}

Outcome<> HandOff::open_file(const QString& file_path) const
{
    if (system == System::other) {
        print_line(unsupported_system_notice);
        return {};
    }
    if (!stream_deck_app)
        return Failure{QStringLiteral("the Stream Deck app's location is not known")};
    if (Outcome<> started = ask_system_to_open(*stream_deck_app); !started)
        return started;
    if (!OperationWait::pause(settings.wait))
        return Failure{QStringLiteral("the program is closing")};
    return ask_system_to_open(file_path);
}

Outcome<> HandOff::ask_system_to_open(const QString& target) const
{
    if (system == System::windows)
        return settings.shell_open(target);
    return run_open_command(settings.open_command, target);
}
