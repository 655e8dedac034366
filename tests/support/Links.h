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

// Whether `link` leads to the folder `target`, compared as the system resolves
// both.
inline bool leads_to(const QString& link, const QString& target)
{
    const QString reached = QFileInfo(link).canonicalFilePath();
    return !reached.isEmpty() && reached == QFileInfo(target).canonicalFilePath();
}
