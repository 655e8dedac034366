#include "app/App.h"
#include "app/PageFrame.h"
#include "blender_link/BlenderScan.h"
#include "blender_link/LinkActions.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void App::show_link_to_blender()
{
    const PageFrame frame = make_page_frame(
        QStringLiteral("Link to Blender"),
        QStringLiteral("Add or remove a symbolic link between the Blender add-on folder and the "
                       "Vantorix Blender plugin folder."),
        true);

    std::optional<VersionFolders> folders;
    if (environment.locations)
        folders = scan_blender_folders(environment.locations->blender_path);

    for (const BlenderVersionFolder& folder : folders.value_or(VersionFolders{})) {
        const QString& action = folder.exists ? remove_action : add_action;
        auto* button = new QPushButton(
            (folder.exists ? QStringLiteral("Remove from ") : QStringLiteral("Add to ")) +
            as_button_text(folder.name));
        button->setObjectName(folder.exists ? button_alert : button_large);
        // The values of this scan go with the button: a click acts on them even if
        // the disk has changed since.
        connect(button, &QPushButton::clicked, this,
                [this, name = folder.name, path = folder.path, action] {
                    link_action(name, path, action);
                });
        frame.layout->addWidget(button);
    }

    frame.content->addWidget(frame.description);
    frame.content->setAlignment(Qt::AlignTop);

    finish_page(frame.page);
}

void App::link_action(const QString& name, const QString& path, const QString& action)
{
    if (environment.locations) {
        if (action == add_action)
            add_addon_link(environment.locations->blender_path, environment.locations->plugin_path,
                           name, path);
        else if (action == remove_action)
            remove_addon_link(name, path);
    }
    show_link_to_blender();
}
