#include "app/shared/System.h"

#include <QSysInfo>

System system_named(const QString& name)
{
    if (name == QLatin1String("Windows"))
        return System::windows;
    if (name == QLatin1String("Darwin"))
        return System::macos;
    return System::other;
}

System current_system()
{
    // Qt's kernel type for the two systems, under the names the program compares.
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt"))
        return system_named(QStringLiteral("Windows"));
    if (kernel == QLatin1String("darwin"))
        return system_named(QStringLiteral("Darwin"));
    return System::other;
}
