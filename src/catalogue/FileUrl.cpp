#include "catalogue/FileUrl.h"

#include <QRegularExpression>

#include <optional>

namespace {

bool stays_as_is(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '_' || byte == '.' || byte == '-' ||
           byte == '~' || byte == ':' || byte == '/';
}

// The five components of a URI reference; an absent component differs from an
// empty one ("http://a/b?" has an empty query, "http://a/b" none).
struct UriParts {
    std::optional<QString> scheme;
    std::optional<QString> authority;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;
};

UriParts split(const QString& uri)
{
    // The regular expression of RFC 3986, appendix B; it matches any string.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?)"));
    const QRegularExpressionMatch match = pattern.match(uri);
    const auto part = [&match](int whole, int inner) -> std::optional<QString> {
        if (match.capturedStart(whole) < 0)
            return std::nullopt;
        return match.captured(inner);
    };
    return UriParts{part(1, 2), part(3, 4), match.captured(5), part(6, 7), part(8, 9)};
}

// Section 5.2.4.
QString remove_dot_segments(QString input)
{
    QString output;
    while (!input.isEmpty()) {
        if (input.startsWith(QLatin1String("../")))
            input.remove(0, 3);
        else if (input.startsWith(QLatin1String("./")))
            input.remove(0, 2);
        else if (input.startsWith(QLatin1String("/./")))
            input.remove(0, 2);
        else if (input == QLatin1String("/."))
            input = QStringLiteral("/");
        else if (input.startsWith(QLatin1String("/../")) || input == QLatin1String("/..")) {
            input = u'/' + input.mid(input.size() == 3 ? 3 : 4);
            output.truncate(qMax(0, output.lastIndexOf(u'/')));
        } else if (input == QLatin1String(".") || input == QLatin1String(".."))
            input.clear();
        else {
            const qsizetype end = input.indexOf(u'/', 1);
            const qsizetype length = end < 0 ? input.size() : end;
            output += input.left(length);
            input.remove(0, length);
        }
    }
    return output;
}

// Section 5.2.3.
QString merge(const UriParts& base, const QString& reference_path)
{
    if (base.authority && base.path.isEmpty())
        return u'/' + reference_path;
    return base.path.left(base.path.lastIndexOf(u'/') + 1) + reference_path;
}

// Section 5.3.
QString recompose(const UriParts& uri)
{
    QString result;
    if (uri.scheme)
        result += *uri.scheme + u':';
    if (uri.authority)
        result += QStringLiteral("//") + *uri.authority;
    result += uri.path;
    if (uri.query)
        result += u'?' + *uri.query;
    if (uri.fragment)
        result += u'#' + *uri.fragment;
    return result;
}

} // namespace

QString percent_encode_file_value(const QString& value)
{
    static const char hex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char byte : value.toUtf8()) {
        if (stays_as_is(byte)) {
            encoded += QLatin1Char(byte);
        } else {
            const auto code = static_cast<unsigned char>(byte);
            encoded += u'%';
            encoded += QLatin1Char(hex[code >> 4]);
            encoded += QLatin1Char(hex[code & 0xF]);
        }
    }
    return encoded;
}

QString resolve_reference(const QString& base_uri, const QString& reference)
{
    const UriParts base = split(base_uri);
    const UriParts r = split(reference);
    UriParts target;
    if (r.scheme) {
        target = UriParts{r.scheme, r.authority, remove_dot_segments(r.path), r.query, {}};
    } else {
        target.scheme = base.scheme;
        if (r.authority) {
            target.authority = r.authority;
            target.path = remove_dot_segments(r.path);
            target.query = r.query;
        } else {
            target.authority = base.authority;
            if (r.path.isEmpty()) {
                target.path = base.path;
                target.query = r.query ? r.query : base.query;
            } else {
                target.path =
                    remove_dot_segments(r.path.startsWith(u'/') ? r.path : merge(base, r.path));
                target.query = r.query;
            }
        }
    }
    target.fragment = r.fragment;
    return recompose(target);
}

QString resolve_file_url(const QString& base, const QString& value)
{
    return resolve_reference(base, percent_encode_file_value(value));
}
