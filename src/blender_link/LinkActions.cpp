#include "blender_link/LinkActions.h"

#include "app/shared/Diagnostics.h"
#include "app/shared/FsPath.h"
#include "blender_link/DirectoryLink.h"

namespace fs = std::filesystem;

namespace {

std::error_code ensure_directory(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        fs::create_directory(folder, error);
    return error;
}

std::error_code create_addon_link(const fs::path& version_folder, const fs::path& link,
                                  const fs::path& target)
{
    const fs::path scripts = version_folder / "scripts";
    if (const auto error = ensure_directory(scripts))
        return error;
    if (const auto error = ensure_directory(scripts / "addons"))
        return error;
    return directory_link::create(link, target);
}

} // namespace

void add_addon_link(const QString& blender_path, const QString& plugin_path, const QString& name,
                    const QString& link_path)
{
    const auto error = create_addon_link(to_fs_path(blender_path) / to_fs_path(name),
                                         to_fs_path(link_path), to_fs_path(plugin_path));
    if (!error)
        print_line(QStringLiteral("Symbolic link created: ") + link_path + QStringLiteral(" -> ") +
                   plugin_path);
    else if (error == std::errc::file_exists)
        print_line(QStringLiteral("Link already exists: ") + name);
    else
        print_line(QStringLiteral("Error creating symlink: ") + system_error_text(error));
}

void remove_addon_link(const QString& name, const QString& link_path)
{
    const fs::path link = to_fs_path(link_path);
    if (!directory_link::is_link(link))
        return;
    if (const auto error = directory_link::remove(link))
        print_line(QStringLiteral("Error removing symlink: ") + system_error_text(error));
    else
        print_line(QStringLiteral("Removed from ") + name);
}

void perform_link_action(const QString& blender_path, const QString& plugin_path,
                         const QString& name, const QString& link_path, LinkAction action)
{
    switch (action) {
    case LinkAction::add:
        add_addon_link(blender_path, plugin_path, name, link_path);
        break;
    case LinkAction::remove:
        remove_addon_link(name, link_path);
        break;
    }
}
