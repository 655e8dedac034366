#include "catalogue/InstallProfilesPage.h"

#include "app/shared/HeadingLabel.h"
#include "app/shared/NameButton.h"
#include "app/shared/StyleSheet.h"
#include "catalogue/FileUrl.h"
#include "catalogue/ShownEntries.h"
#include "catalogue/WidgetBatches.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Columns of this width show every name of a real catalogue apart, over the
// three lines a name button has.
constexpr int narrowest_column = 150;

} // namespace

InstallProfilesPage::InstallProfilesPage(const std::optional<Manifest>& manifest,
                                         const QString& profiles_url)
    : CataloguePage(QStringLiteral("Install Profiles"), TitleStyle::large,
                    QStringLiteral("Install profiles that are compatible with the Vantorix Blender "
                                   "plugin. After the profile is downloaded, the installation "
                                   "process for the Stream Deck app profile will begin "
                                   "automatically."),
                    CatalogueKeys::Arrangement::columns)
{
    auto* row = new QHBoxLayout;
    content()->addLayout(row, 1);

    const std::vector<ProfileCategory> categories =
        manifest ? manifest->profile_categories() : std::vector<ProfileCategory>{};
    // A category is two entries (its column and its heading), a device type one,
    // a profile one.
    qsizetype total = 0;
    for (const ProfileCategory& category : categories) {
        total += 2;
        for (const DeviceType& device_type : category.device_types)
            total += 1 + static_cast<qsizetype>(device_type.profiles.size());
    }
    report_entries_not_shown(total);
    qsizetype built = 0;
    const auto room_for = [&built](qsizetype entries) {
        if (built + entries > entries_shown_at_most)
            return false;
        built += entries;
        return true;
    };
    // Headings stand at the start of their column in the page's direction, in
    // whatever script they are written: a label would otherwise align each by
    // its own text's direction.
    const Qt::Alignment start =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    int column_index = -1;
    for (const ProfileCategory& category : categories) {
        if (!room_for(2))
            break;
        ++column_index;
        // Equal stretch: the categories share the row's width alike. A column
        // is never so narrow that its names no longer read apart: the row
        // scrolls sideways instead.
        auto* column = new QVBoxLayout;
        column->addItem(
            new QSpacerItem(narrowest_column, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
        row->addLayout(column, 1);
        WidgetBatches batches(column);

        auto* heading = new HeadingLabel(category.title, 2);
        heading->setAlignment(start);
        heading->setObjectName(label_large);
        batches.add(heading);

        for (const DeviceType& device_type : category.device_types) {
            if (!room_for(1))
                break;
            auto* label = new HeadingLabel(device_type.label, 3);
            label->setAlignment(start);
            const QString place = category.title + QStringLiteral(", ") + device_type.label;
            batches.add(label);

            for (const CatalogueEntry& profile : device_type.profiles) {
                if (!room_for(1))
                    break;
                auto* button = new NameButton(profile.name);
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
                // The address follows from the file value and the page's base
                // alone: it is worked out when the button is pressed.
                connect(button, &QPushButton::clicked, this,
                        [this, file = profile.file, base = profiles_url, name = profile.name] {
                            emit download_requested(file, resolve_file_url(base, file), name);
                        });
                batches.add(button);
                add_entry(column_index, button, place);
            }
        }
        // Each column reads from the top; what height the row has left stays below.
        column->addStretch(1);
    }
}
