#pragma once

#include <QString>

// Writes one diagnostic line, UTF-8, to standard output and flushes it at once,
// so that the line is there even if the program is ended right after.
void print_line(const QString& line);

// A line as printed: control characters that names, paths and server text may
// hold are shown escaped ("\r", "\n", "\x1b"), so that one diagnostic stays one
// line and cannot drive the terminal.
QString escaped_for_output(const QString& line);
