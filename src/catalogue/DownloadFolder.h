#pragma once

#include "app/shared/Outcome.h"

#include <QString>

// Where downloads are saved: the program folder when a file can be created
// there and it is not inside an app bundle (a file added to a bundle breaks
// its signature seal), otherwise `downloads_folder`, the user's Downloads
// folder (QStandardPaths::DownloadLocation). Whether a file can be created is
// found out by creating and removing one: permission bits do not tell (NTFS
// permissions are not what they show, and the superuser writes anywhere).
QString download_folder(const QString& program_folder, const QString& downloads_folder);

// Whether downloads can go into `folder`: it is given, and it can be read.
// Checked before a request, so that no file is fetched only to find nowhere to
// put it; the failure names the folder and the system's reason.
Outcome<> check_download_folder(const QString& folder);
