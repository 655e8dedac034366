#pragma once

#include <QString>

// A manifest's file value, percent-encoded: the UTF-8 bytes of ASCII letters and
// digits and of _ . - ~ : / stay, every other byte becomes %XX (upper case).
QString percent_encode_file_value(const QString& value);

// Resolves a URI reference against an absolute base URI (RFC 3986, section 5.2,
// dot segments removed). Both are taken as already encoded text.
QString resolve_reference(const QString& base, const QString& reference);

// The download address of a manifest's file value, against profiles_url or icons_url;
// empty when the value makes no valid address (a server name that cannot be one).
QString resolve_file_url(const QString& base, const QString& value);
