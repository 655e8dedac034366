#pragma once

#include "app/Outcome.h"
#include "app/System.h"

#include <QString>

// The name a download is saved under: the last component of the manifest's file
// value ("/" and "\" both separate components), made a plain name that the
// system's file systems read as nothing else. As browsers do when they save a
// file, characters that would name a drive, a stream or a folder, or that a
// supported file system cannot hold, become "_": ":" everywhere, and on Windows
// also < > " | ? *, control characters and dots or spaces at the end; a Windows
// device name (CON, NUL, COM1, CONIN$, ...) gets a "_" in front. An empty
// name, "." or ".." names no file.
Outcome<QString> saved_file_name(const QString& file_value, System system);
