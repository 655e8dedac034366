#pragma once

#include "app/shared/Outcome.h"
#include "app/shared/System.h"

#include <QString>

#include <system_error>

// Where downloads are saved: the program folder when a file can be created
// there and it is not inside an app bundle (a file added to a bundle breaks
// its signature seal), otherwise `downloads_folder`, the user's Downloads
// folder (QStandardPaths::DownloadLocation). Whether a file can be created is
// found out by creating and removing one: permission bits do not tell (NTFS
// permissions are not what they show, and the superuser writes anywhere).
QString download_folder(const QString& program_folder, const QString& downloads_folder);

// Whether downloads can go into `folder`: it is given, it can be read, and a
// file can be created in it.
// Checked before a request, so that no file is fetched only to find nowhere to
// put it; the failure names the folder and the system's reason. On macOS this
// first look into the Downloads folder is what brings the system's request for
// access, before the transfer rather than inside it; after a refusal the line
// says where access is given.
Outcome<> check_download_folder(const QString& folder, System system);

// Where a user gives the program back access that `system` refused with
// `error`, to add to the line; empty where there is no such place.
QString where_access_is_given(System system, const std::error_code& error);
