#include "blender_link/LinkToBlenderPage.h"

#include "app/shared/NameButton.h"
#include "app/shared/StyleSheet.h"

#include <QPushButton>
#include <QVBoxLayout>

LinkToBlenderPage::LinkToBlenderPage(const std::optional<VersionFolders>& folders)
    : SubPageFrame(QStringLiteral("Link to Blender"), TitleStyle::large,
                   QStringLiteral("Add or remove a symbolic link between the Blender add-on "
                                  "folder and the Vantorix Blender plugin folder."))
{
    for (const BlenderVersionFolder& folder : folders.value_or(VersionFolders{})) {
        const LinkAction action = folder.exists ? LinkAction::remove : LinkAction::add;
        auto* button = new NameButton(folder.name, folder.exists ? QStringLiteral("Remove from ")
                                                                 : QStringLiteral("Add to "));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        version_buttons.insert(folder.name, button);
        button->setObjectName(folder.exists ? button_alert : button_large);
        // Below the content column, in the page's own layout.
        page_layout()->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, name = folder.name, path = folder.path, action] {
                    emit link_action_requested(name, path, action);
                });
    }
}

void LinkToBlenderPage::focus_version(const QString& name)
{
    if (QPushButton* button = version_buttons.value(name))
        button->setFocus(Qt::OtherFocusReason);
}
