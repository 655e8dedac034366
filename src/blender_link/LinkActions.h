#pragma once

#include <QString>

// The two things a version button does. Each prints at most one line.

// Creates the add-on link at `link_path` (inside the version folder `name` under
// `blender_path`) pointing at `plugin_path`, making scripts/addons on the way.
void add_addon_link(const QString& blender_path, const QString& plugin_path, const QString& name,
                    const QString& link_path);

// Deletes the add-on link at `link_path` if a link stands there; a real folder
// or nothing at all is left alone, silently.
void remove_addon_link(const QString& name, const QString& link_path);

// What a version button asks for.
enum class LinkAction { add, remove };

// Carries out `action` for the version folder `name`, whose link location is
// `link_path`.
void perform_link_action(const QString& blender_path, const QString& plugin_path,
                         const QString& name, const QString& link_path, LinkAction action);
