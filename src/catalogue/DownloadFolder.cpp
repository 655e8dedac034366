#include "catalogue/DownloadFolder.h"

#include "app/shared/FsPath.h"
#include "catalogue/FileWriter.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryFile>

#include <filesystem>

namespace {

bool can_take_a_file(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vantorix-write-check")));
    if (!probe.open())
        return false;
    probe.close();
    return probe.remove();
}

// Whether `folder` lies inside a macOS app bundle: it is, or lies below, the
// Contents/MacOS folder of a folder named *.app.
bool is_inside_app_bundle(const QString& folder)
{
    const QStringList parts = QDir::fromNativeSeparators(folder).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 2 < parts.size(); ++i) {
        if (parts[i].endsWith(QLatin1String(".app"), Qt::CaseInsensitive) &&
            parts[i + 1].compare(QLatin1String("Contents"), Qt::CaseInsensitive) == 0 &&
            parts[i + 2].compare(QLatin1String("MacOS"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString download_folder(const QString& program_folder, const QString& downloads_folder)
{
    if (!is_inside_app_bundle(program_folder) && can_take_a_file(program_folder))
        return program_folder;
    return downloads_folder;
}

QString where_access_is_given(System system, const std::error_code& error)
{
    // macOS's privacy protection answers "Operation not permitted", where the
    // file's own permissions would answer "Permission denied".
    if (system == System::macos && error == std::errc::operation_not_permitted)
        // Started from Terminal, the program asks, and is given access, as
        // Terminal: the entry is Terminal's then.
        return QStringLiteral("; access is given in System Settings \u2192 Privacy & Security "
                              "\u2192 Files and Folders \u2192 Vantorix Blender Components "
                              "\u2192 Downloads Folder, or \u2192 Terminal \u2192 Downloads "
                              "Folder when started from Terminal");
    return QString();
}

Outcome<> check_download_folder(const QString& folder, System system)
{
    if (folder.isEmpty())
        return Failure{QStringLiteral("there is no folder to save downloads in")};
    std::error_code error;
    const std::filesystem::directory_iterator listing(to_fs_path(folder), error);
    if (error)
        return Failure{QStringLiteral("the folder ") + folder +
                       QStringLiteral(" cannot be used: ") + system_error_text(error) +
                       where_access_is_given(system, error)};
    // A folder that can be listed may still take no file (a read-only mount,
    // no write permission): found by starting one as a download does, through
    // the folder, so that a long path that the download would not meet does not
    // stand in the way. Permission bits do not tell.
    FileWriter probe;
    if (const std::error_code refused =
            probe.open(to_fs_path(folder), std::filesystem::path(".vantorix-write-check"));
        refused)
        return Failure{QStringLiteral("the folder ") + folder +
                       QStringLiteral(" cannot be used: ") + system_error_text(refused) +
                       where_access_is_given(system, refused)};
    probe.discard();
    return {};
}
