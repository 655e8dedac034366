#include "app/Program.h"

#include "app/App.h"
#include "app/ParentConsole.h"
#include "app/PlatformLocations.h"

#include <QApplication>

int run_program(int argc, char* argv[])
{
    // Before anything is printed, so that every line reaches a terminal on Windows.
    use_parent_console();

    // Settled before the GUI exists, so that the notice of an unsupported system
    // comes first.
    settled_platform_locations();

    QApplication application(argc, argv);
    App window;
    window.show();
    return QApplication::exec();
}
