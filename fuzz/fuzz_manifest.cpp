// Any body the content server may send, taken as the profiles manifest and as
// the icons manifest, down to the file URLs the pages would bind to buttons.

#include "catalogue/FileUrl.h"
#include "catalogue/Manifest.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {

void check_url(const QString& base, const QString& file)
{
    const QString url = resolve_file_url(base, file);
    // A file value yields a valid address, or none at all (a server name that
    // cannot be one, say), which the download then refuses.
    if (!url.isEmpty() && !QUrl(url, QUrl::StrictMode).isValid())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<Manifest> manifest = Manifest::parse(body);
    if (!manifest)
        return 0;

    const QString profiles_url = QStringLiteral("https://example.com/attachments/profiles/");
    for (const ProfileCategory& category : manifest->profile_categories())
        for (const DeviceType& device_type : category.device_types)
            for (const CatalogueEntry& profile : device_type.profiles)
                check_url(profiles_url, profile.file);
    for (const CatalogueEntry& pack : manifest->icon_packs())
        check_url(QStringLiteral("https://example.com/attachments/icons/"), pack.file);
    return 0;
}
