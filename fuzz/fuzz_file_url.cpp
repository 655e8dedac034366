// Any file value, encoded and resolved against the profiles folder; and any two
// strings taken as a base and a reference.

#include "catalogue/FileUrl.h"

#include <cstddef>
#include <cstdint>

namespace {

bool is_encoded_char(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'.' || u == u'-' || u == u'~' || u == u':' || u == u'/' || u == u'%';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // Encoding leaves only the kept characters and %XX.
    const QString encoded = percent_encode_file_value(text);
    for (QChar c : encoded)
        if (!is_encoded_char(c))
            __builtin_trap();

    // A reference without a scheme or server of its own stays on the base's server.
    const QString base = QStringLiteral("https://example.com/attachments/profiles/");
    const QString url = resolve_file_url(base, text);
    if (!encoded.startsWith(QLatin1String("//")) && !encoded.contains(u':') &&
        !url.startsWith(QLatin1String("https://example.com/")))
        __builtin_trap();

    // Arbitrary base and reference, split at the first new line.
    const qsizetype split = text.indexOf(u'\n');
    if (split >= 0)
        resolve_reference(text.left(split), text.mid(split + 1));
    return 0;
}
