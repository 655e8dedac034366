#include "app/SystemName.h"

#include <QSysInfo>

QString current_system_name()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt"))
        return windows_system_name;
    if (kernel == QLatin1String("darwin"))
        return macos_system_name;
    if (kernel.isEmpty())
        return QStringLiteral("Unknown");
    return kernel.left(1).toUpper() + kernel.mid(1);
}
