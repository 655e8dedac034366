#pragma once

#include "app/shared/SubPageFrame.h"
#include "blender_link/BlenderScan.h"
#include "blender_link/LinkActions.h"

#include <QHash>
#include <QPointer>
#include <QPushButton>

#include <optional>

// The Link to Blender page: one button per Blender version folder of a scan,
// in listing order. "Add to <version>" where the link is missing, a red
// "Remove from <version>" where a folder stands at its place.
class LinkToBlenderPage : public SubPageFrame {
    Q_OBJECT

public:
    // No data (no Blender configuration) shows no buttons.
    explicit LinkToBlenderPage(const std::optional<VersionFolders>& folders);

    // Puts the keyboard's focus on a version's button, as after an action on it.
    void focus_version(const QString& name);

signals:
    // A button's values, bound when the page was built: a click acts on them
    // even if the disk has changed since.
    void link_action_requested(const QString& name, const QString& path, LinkAction action);

private:
    // Gone once the page is left (SubPageFrame::release_content()).
    QHash<QString, QPointer<QPushButton>> version_buttons;
};
