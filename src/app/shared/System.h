#pragma once

#include <QString>

// The systems the program tells apart: its two supported ones, and the rest.
enum class System { windows, macos, other };

// The system for an operating system's name, compared case-sensitively as the
// program has always compared it: "Windows", "Darwin" (macOS), anything else.
System system_named(const QString& name);

// The system this program runs on.
System current_system();

// What the program says, at start-up and instead of a hand-off, on a system it
// does not support.
inline const QString unsupported_system_notice =
    QStringLiteral("Only Windows and MacOS are supported!");
