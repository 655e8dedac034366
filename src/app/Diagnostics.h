#pragma once

#include <QString>

// Writes one diagnostic line, UTF-8, to standard output and flushes it at once,
// so that the line is there even if the program is ended right after. Control
// characters that names, paths and server text may hold are shown escaped
// ("\r", "\n", "\x1b"), so that one diagnostic stays one line and cannot drive
// the terminal.
void print_line(const QString& line);
