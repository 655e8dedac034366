#include "app/AppEnvironment.h"

#include "catalogue/ContentUrls.h"

#include <QCoreApplication>
#include <QStandardPaths>

AppEnvironment AppEnvironment::of_this_computer()
{
    AppEnvironment environment{settled_platform_locations(), current_system()};
    environment.catalogue.program_folder = QCoreApplication::applicationDirPath();
    environment.catalogue.downloads_folder =
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return environment;
}

QString AppEnvironment::default_content_origin()
{
    return built_in_content_origin();
}
