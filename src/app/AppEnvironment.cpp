#include "app/AppEnvironment.h"

#include "app/SystemName.h"
#include "catalogue/ContentServer.h"
#include "catalogue/ShellOpen.h"

#include <QCoreApplication>

AppEnvironment AppEnvironment::of_this_computer()
{
    AppEnvironment environment{settled_platform_locations(), current_system_name()};
    environment.program_folder = QCoreApplication::applicationDirPath();
    return environment;
}

QString AppEnvironment::default_content_origin()
{
    return built_in_content_origin();
}

Outcome<> AppEnvironment::default_shell_open(const QString& target)
{
    const std::string failure = ::shell_open(target.toStdWString());
    if (!failure.empty())
        return Failure{QString::fromStdString(failure)};
    return {};
}
