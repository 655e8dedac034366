#pragma once

#include "app/shared/Outcome.h"
#include "app/shared/System.h"

#include <QString>

#include <cstddef>
#include <variant>

// The name a download is saved under: the last component of the manifest's file
// value ("/" and "\" both separate components), made a plain name that the
// system's file systems read as nothing else. As browsers do when they save a
// file, characters that would name a drive, a stream or a folder, or that a
// supported file system cannot hold, become "_": ":" and control characters
// everywhere, and on Windows also < > " | ? * and dots or spaces at the end; a
// Windows device name (CON, NUL, COM1, CONIN$, ...) gets a "_" in front. The
// invisible characters and the bidirectional controls that could make a name
// show as another (is_misleading_format_character) become "_" too, and so does
// a leading dot, which would hide the file. An empty name, "." or ".." names no
// file.
Outcome<QString> saved_file_name(const QString& file_value, System system);

// `name` shortened in the middle of its stem, keeping whole characters and its
// extension, until it is no longer than `room` in the system's own units (what
// std::filesystem::path::native() counts: UTF-8 bytes, or UTF-16 units on
// Windows); as it is when it fits.
enum class NoFittingName {
    // Not even one plain letter of a stem fits beside the extension.
    no_room,
    // The room would take a short name, but each of this name's characters is
    // too long for it (a letter with hundreds of combining marks).
    characters_too_long,
};
std::variant<QString, NoFittingName> name_fitting(const QString& name, std::size_t room);
