#include "catalogue/SavedFileName.h"

#include <QRegularExpression>

namespace {

bool is_windows_device_name(const QString& name)
{
    // The device names hold with any extension and with spaces before it:
    // "nul.txt" and "CON .x" are the device too.
    static const QRegularExpression devices(
        QStringLiteral(R"(^(CON|PRN|AUX|NUL|COM[1-9¹²³]|LPT[1-9¹²³]|CONIN\$|CONOUT\$) *(\..*)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return devices.match(name).hasMatch();
}

} // namespace

Outcome<QString> saved_file_name(const QString& file_value, System system)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QString name = file_value.split(separators).last();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return Failure{u'"' + file_value + QStringLiteral("\" does not name a file")};

    const bool windows = system == System::windows;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u == u':' || (windows && (u < 0x20 || u == u'<' || u == u'>' || u == u'"' ||
                                      u == u'|' || u == u'?' || u == u'*')))
            c = u'_';
    }
    if (windows) {
        // Windows drops dots and spaces at a name's end: the file would be saved
        // under another name than the one printed.
        for (qsizetype end = name.size() - 1; end >= 0 && (name[end] == u'.' || name[end] == u' ');
             --end)
            name[end] = u'_';
        if (is_windows_device_name(name))
            name.prepend(u'_');
    }
    return name;
}
