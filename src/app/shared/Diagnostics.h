#pragma once

#include <QString>

// Writes one diagnostic line, UTF-8, to standard output and flushes it at once,
// so that the line is there even if the program is ended right after. Control
// characters that names, paths and server text may hold are shown escaped
// ("\r", "\n", "\x1b"), so that one diagnostic stays one line and cannot drive
// the terminal; so are the characters of is_misleading_format_character
// ("\u202e"), so that a line reads as what it holds.
void print_line(const QString& line);

// The bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069) and the invisible characters (U+200B, U+2060, U+FEFF, U+2028,
// U+2029) that make a name or a line show as something it is not: after a
// right-to-left override the rest of a name reads backwards. The joiners
// U+200C and U+200D, which emoji and scripts need, are not among them.
bool is_misleading_format_character(char16_t c);

// Text from outside the program that a line quotes (a server's reason phrase,
// curl's words around what a server sent, another program's error output), cut
// to 200 characters, so that none can fill a terminal.
QString server_text(QString text);
