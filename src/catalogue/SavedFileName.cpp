#include "catalogue/SavedFileName.h"

#include "app/shared/Diagnostics.h"
#include "app/shared/FsPath.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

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
    // Control characters would put a line break or an escape into a real file
    // name; no system's file dialog shows them.
    const auto is_control = [](char16_t u) {
        return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
    };
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u == u':' || is_control(u) || is_misleading_format_character(u) ||
            (windows &&
             (u == u'<' || u == u'>' || u == u'"' || u == u'|' || u == u'?' || u == u'*')))
            c = u'_';
    }
    // A leading dot would hide the file from the user and from the Stream Deck
    // app's file dialogs on macOS and Linux.
    if (name.startsWith(u'.'))
        name[0] = u'_';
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

std::variant<QString, NoFittingName> name_fitting(const QString& name, std::size_t room)
{
    const auto length = [](const QString& text) { return to_fs_path(text).native().size(); };
    if (length(name) <= room)
        return name;

    // The extension stays whole; a leading dot starts no extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype stem_end = dot > 0 ? dot : name.size();
    const QString stem = name.left(stem_end);
    const QString extension = name.mid(stem_end);

    // Whole characters: a letter with its accents, an emoji with its joiners.
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stem);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        boundaries.append(at);
    const qsizetype characters = boundaries.size();
    // The first `kept` characters of the stem, half from its start and half
    // from its end, around an ellipsis.
    const auto shortened = [&](qsizetype kept) {
        const qsizetype front = (kept + 1) / 2;
        const qsizetype back = kept / 2;
        const qsizetype front_end = front > 0 ? boundaries[front - 1] : 0;
        const qsizetype back_start = back > 0 ? boundaries[characters - back - 1] : stem.size();
        return stem.left(front_end) + u'\u2026' + stem.mid(back_start) + extension;
    };
    // The most characters that fit, found by halving: the length grows with them.
    qsizetype low = 1;
    qsizetype high = characters - 1;
    if (high < low || length(shortened(low)) > room) {
        if (length(QStringLiteral("x\u2026") + extension) > room)
            return NoFittingName::no_room;
        return NoFittingName::characters_too_long;
    }
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (length(shortened(middle)) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return shortened(low);
}
