#pragma once

#include "app/shared/FsPath.h"
#include "blender_link/DirectoryLink.h"

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

// Directory links as the tests make and read them, whatever kind the system
// makes: symbolic links, or on Windows junctions as well.

// On Windows CTest runs the link tests a second time with this variable set:
// the runners may create symbolic links, so junctions would otherwise never be
// made there.
inline bool junctions_forced()
{
    return qEnvironmentVariableIsSet("VANTORIX_TEST_JUNCTIONS");
}

// Called once before a link test's first case.
inline void apply_link_kind_of_this_run()
{
    directory_link::set_force_junction_for_tests(junctions_forced());
}

// Makes a link to a folder, through the program's own link maker.
inline bool make_directory_link(const QString& target, const QString& link)
{
    return !directory_link::create(to_fs_path(link), to_fs_path(target));
}

inline bool is_directory_link(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() || info.isJunction();
}

// The target as the link records it; empty for anything but a link.
inline QString link_target(const QString& path)
{
    const QFileInfo info(path);
    return info.isJunction() ? info.junctionTarget() : info.symLinkTarget();
}

// What stands at the place of a link: what a test puts there before an action,
// and what it finds there after.
enum class AtLinkPlace {
    nothing,
    link_to_plugin,
    link_elsewhere, // to another folder that is there
    dangling_link,
    empty_folder,
    folder_with_a_file,
    file,
};

// Puts `what` at `place`, whose parent folder is there. Links lead to `plugin`;
// the dangling one to a sibling of it that is not there.
void put_at_link_place(AtLinkPlace what, const QString& place, const QString& plugin);

// What stands at `place` now, with links told apart by where they lead.
AtLinkPlace at_link_place(const QString& place, const QString& plugin);

// Its name, for a failed comparison to show.
char* toString(AtLinkPlace what);

// Whether `link` leads to the folder `target`, compared as the system resolves
// both.
inline bool leads_to(const QString& link, const QString& target)
{
    const QString reached = QFileInfo(link).canonicalFilePath();
    return !reached.isEmpty() && reached == QFileInfo(target).canonicalFilePath();
}
