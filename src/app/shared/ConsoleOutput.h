#pragma once

#include <string_view>

// Writes `text` to standard output when that is a console window (Windows), in
// UTF-16 as the console takes it, so that names outside ASCII read right
// whatever the console's code page, which stays the user's. False, with
// nothing written, when standard output is no console: a file, a pipe, a
// terminal elsewhere, which take UTF-8 bytes.
bool write_to_console(std::u16string_view text);
