#include "app/App.h"
#include "app/PageFrame.h"
#include "catalogue/FileUrl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void App::show_install_profile()
{
    const PageFrame frame = make_page_frame(
        QStringLiteral("Install Profiles"),
        QStringLiteral("Install profiles that are compatible with the Vantorix Blender plugin. "
                       "After the profile is downloaded, the installation process for the Stream "
                       "Deck app profile will begin automatically."),
        true);
    frame.content->setAlignment(Qt::AlignTop);
    frame.content->addWidget(frame.description);

    const std::optional<Manifest> manifest = get_manifest(profiles_manifest_url);

    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignTop);
    frame.content->addLayout(row, 1);

    const std::vector<ProfileCategory> categories =
        manifest ? profile_categories(*manifest) : std::vector<ProfileCategory>{};
    for (const ProfileCategory& category : categories) {
        // Equal stretch: the categories share the row's width alike.
        auto* column = new QVBoxLayout;
        column->setAlignment(Qt::AlignTop);
        row->addLayout(column, 1);

        auto* heading = new QLabel(category.title);
        heading->setTextFormat(Qt::PlainText);
        heading->setAlignment(Qt::AlignLeft);
        heading->setObjectName(label_large);
        column->addWidget(heading);

        for (const DeviceType& device_type : category.device_types) {
            auto* label = new QLabel(device_type.label);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft);
            column->addWidget(label);

            for (const CatalogueEntry& profile : device_type.profiles) {
                auto* button = new QPushButton(as_button_text(profile.name));
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                const QString url = resolve_file_url(profiles_url, profile.file);
                connect(button, &QPushButton::clicked, this,
                        [this, file = profile.file, url] { save_and_open_file(file, url); });
                column->addWidget(button);
            }
        }
    }

    finish_page(frame.page);
}
