#include "app/HomePage.h"

#include "app/shared/ActionButton.h"
#include "app/shared/HeadingLabel.h"
#include "app/shared/StyleSheet.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HomePage::HomePage()
{
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);

    const QString title_text = QStringLiteral("Vantorix Blender Components");
    // The page is heard by its title as the focus enters it.
    setAccessibleName(title_text);
    auto* title = new HeadingLabel(title_text, 1);
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(label_large);

    const auto make_button = [](const QString& text) {
        auto* button = new ActionButton(text);
        button->setObjectName(button_large);
        return button;
    };
    auto* link = make_button(QStringLiteral("Link to Blender"));
    auto* profiles = make_button(QStringLiteral("Install Profiles"));
    auto* icons = make_button(QStringLiteral("Install Icon Packs"));

    layout->addWidget(title);
    layout->addWidget(link);
    layout->addWidget(profiles);
    layout->addWidget(icons);

    connect(link, &QPushButton::clicked, this, &HomePage::link_to_blender_requested);
    connect(profiles, &QPushButton::clicked, this, &HomePage::install_profiles_requested);
    connect(icons, &QPushButton::clicked, this, &HomePage::install_icons_requested);
}
