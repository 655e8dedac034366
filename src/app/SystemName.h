#pragma once

#include <QString>

// The operating system's name as the program compares it: "Windows", "Darwin"
// for macOS, otherwise the kernel's own name with a capital first letter ("Linux").
QString current_system_name();

inline const QString windows_system_name = QStringLiteral("Windows");
inline const QString macos_system_name = QStringLiteral("Darwin");
