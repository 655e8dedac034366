#include "app/AppEnvironment.h"

#include "app/shared/FsPath.h"
#include "catalogue/ContentUrls.h"
#include "catalogue/ShellOpen.h"

#include <QCoreApplication>
#include <QStandardPaths>

AppEnvironment AppEnvironment::of_this_computer()
{
    AppEnvironment environment{settled_platform_locations(), current_system()};
    environment.program_folder = QCoreApplication::applicationDirPath();
    environment.downloads_folder =
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return environment;
}

QString AppEnvironment::default_content_origin()
{
    return built_in_content_origin();
}

Outcome<> AppEnvironment::default_shell_open(const QString& target)
{
    if (const std::error_code error = ::shell_open(target.toStdWString()))
        return Failure{system_error_text(error)};
    return {};
}
