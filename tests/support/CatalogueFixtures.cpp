#include "support/CatalogueFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A string as JSON writes it, quoted and escaped.
QString json_string(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

TransferSettings test_transfer_settings(const TestServer& server)
{
    TransferSettings settings;
    settings.trusted_authorities = server.ca_file();
    settings.limits.connect_timeout = std::chrono::seconds(2);
    settings.limits.stall_time = std::chrono::seconds(1);
    return settings;
}

CatalogueSettings catalogue_settings(const TestServer& server, const QString& program_folder,
                                     const OpenStandIn& open,
                                     std::chrono::milliseconds hand_off_wait)
{
    CatalogueSettings settings;
    settings.program_folder = program_folder;
    settings.hand_off.open_command = open.command();
    settings.hand_off.wait = hand_off_wait;
    settings.transfer = test_transfer_settings(server);
    return settings;
}

QString profiles_as_json(const Manifest& manifest)
{
    QStringList categories;
    for (const ProfileCategory& category : manifest.profile_categories()) {
        QStringList device_types;
        for (const DeviceType& device_type : category.device_types) {
            QStringList profiles;
            for (const CatalogueEntry& profile : device_type.profiles)
                profiles << json_string(profile.name) + u':' + json_string(profile.file);
            device_types << json_string(device_type.label) + QStringLiteral(":{") +
                                profiles.join(u',') + u'}';
        }
        categories << json_string(category.title) + QStringLiteral(":{") + device_types.join(u',') +
                          u'}';
    }
    return u'{' + categories.join(u',') + u'}';
}

QByteArray many_icon_packs(int count)
{
    QByteArray manifest = "{";
    for (int pack = 1; pack <= count; ++pack)
        manifest += (pack > 1 ? "," : "") + QByteArray("\"Pack ") + QByteArray::number(pack) +
                    "\": \"" + QByteArray::number(pack) + ".streamDeckIconPack\"";
    return manifest + "}";
}
