#include "catalogue/FileUrl.h"

#include <QUrl>

namespace {

bool stays_as_is(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '_' || byte == '.' || byte == '-' ||
           byte == '~' || byte == ':' || byte == '/';
}

} // namespace

QString percent_encode_file_value(const QString& value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = value.toUtf8();
    QByteArray encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        if (stays_as_is(byte)) {
            encoded += byte;
        } else {
            const auto code = static_cast<unsigned char>(byte);
            encoded += '%';
            encoded += hex[code >> 4];
            encoded += hex[code & 0xF];
        }
    }
    return QString::fromLatin1(encoded);
}

QString resolve_reference(const QString& base, const QString& reference)
{
    // QUrl may call a reference such as "Blender%204:%20Dark.x" invalid (its
    // first segment holds a colon), yet resolves it right: only the result counts.
    const QUrl resolved =
        QUrl(base, QUrl::StrictMode).resolved(QUrl(reference, QUrl::TolerantMode));
    return resolved.toString(QUrl::FullyEncoded);
}

QString resolve_file_url(const QString& base, const QString& value)
{
    return resolve_reference(base, percent_encode_file_value(value));
}
