#pragma once

#include <QString>

// Writes one diagnostic line, UTF-8, to standard output and flushes it at once,
// so that the line is there even if the program is ended right after.
void print_line(const QString& line);
