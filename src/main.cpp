#include "app/App.h"
#include "app/PlatformLocations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Settled before the GUI exists, so that the notice of an unsupported system
    // comes first.
    settled_platform_locations();

    QApplication application(argc, argv);
    App window;
    window.show();
    return QApplication::exec();
}
