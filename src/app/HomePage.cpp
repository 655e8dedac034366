#include "app/App.h"
#include "app/PageFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void App::show_home()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignTop);

    auto* title = new QLabel(QStringLiteral("Vantorix Blender Components"));
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(label_large);

    const auto make_button = [this](const QString& text, void (App::*page_operation)()) {
        auto* button = new QPushButton(text);
        button->setObjectName(button_large);
        connect(button, &QPushButton::clicked, this,
                [this, page_operation] { (this->*page_operation)(); });
        return button;
    };
    auto* link = make_button(QStringLiteral("Link to Blender"), &App::show_link_to_blender);
    auto* profiles = make_button(QStringLiteral("Install Profiles"), &App::show_install_profile);
    auto* icons = make_button(QStringLiteral("Install Icon Packs"), &App::show_install_icons);

    layout->addWidget(title);
    layout->addWidget(link);
    layout->addWidget(profiles);
    layout->addWidget(icons);

    finish_page(page);
}
