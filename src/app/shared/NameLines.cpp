#include "app/shared/NameLines.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace {

bool is_explicit_direction_mark(char32_t code)
{
    // Embeddings, overrides and isolates (LRE to RLO, LRI to PDI).
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// Whether every character of `text` keeps to the text's own reading
// direction, so that each run of it stands in one piece, in order, on a line.
bool reads_one_way(const QString& text, bool right_to_left)
{
    for (const char32_t code : text.toUcs4()) {
        if (is_explicit_direction_mark(code))
            return false;
        switch (QChar::direction(code)) {
        case QChar::DirL:
            if (right_to_left)
                return false;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (!right_to_left)
                return false;
            break;
        case QChar::DirAN:
            return false;
        case QChar::DirEN:
            // Digits in right-to-left text read left to right.
            if (right_to_left)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

int without_trailing_spaces(const QString& text, int from, int to)
{
    while (to > from && text.at(to - 1).isSpace())
        --to;
    return to;
}

} // namespace

NameLines::NameLines(const QString& name, const QFont& given_font, const QPaintDevice* measured_on)
    : text(name), font(measured_on ? QFont(given_font, measured_on) : given_font),
      dpi(measured_on ? measured_on->logicalDpiY() : 0)
{
    const bool right_to_left = text.isRightToLeft();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
    shaped = std::make_unique<QTextLayout>(text, font);
    shaped->setTextOption(option);
    // Kept after endLayout(): every width is measured on this one line.
    shaped->setCacheEnabled(true);
    shaped->beginLayout();
    QTextLine line = shaped->createLine();
    if (line.isValid())
        line.setNumColumns(static_cast<int>(text.size()));
    shaped->endLayout();
    // The advance, as QFontMetrics measures a text: the ink's overhang past
    // the last glyph is not counted.
    whole = line.isValid() ? line.horizontalAdvance() : 0;
}

NameLines::~NameLines() = default;

namespace {

// The texts shaped for the program's run, most recently asked for first. The
// GUI thread alone paints. They go with the application, before Qt's fonts do.
std::vector<std::shared_ptr<const NameLines>>& kept_lines()
{
    static std::vector<std::shared_ptr<const NameLines>> kept;
    static const bool let_go_at_the_end = [] {
        qAddPostRoutine([] { kept_lines().clear(); });
        return true;
    }();
    Q_UNUSED(let_go_at_the_end);
    return kept;
}

} // namespace

std::shared_ptr<const NameLines> NameLines::shared(const QString& text, const QFont& font,
                                                   const QPaintDevice* measured_on)
{
    std::vector<std::shared_ptr<const NameLines>>& kept = kept_lines();
    constexpr std::size_t most_kept = 4;
    const int asked_dpi = measured_on ? measured_on->logicalDpiY() : 0;
    const QFont asked_font = measured_on ? QFont(font, measured_on) : font;
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& lines) {
        return lines->text == text && lines->dpi == asked_dpi && lines->font == asked_font;
    });
    std::shared_ptr<const NameLines> lines;
    if (found != kept.end()) {
        lines = *found;
        kept.erase(found);
    } else {
        lines = std::make_shared<const NameLines>(text, font, measured_on);
        if (kept.size() == most_kept)
            kept.pop_back();
    }
    kept.insert(kept.begin(), lines);
    return lines;
}

void NameLines::find_break_opportunities() const
{
    // Only a name too long for one line is broken, and only once.
    if (looked_for_breaks)
        return;
    looked_for_breaks = true;
    if (!reads_one_way_once())
        return;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype at = breaks.toNextBoundary(); at > 0; at = breaks.toNextBoundary())
        break_opportunities.push_back(static_cast<int>(at));
    if (break_opportunities.empty() || break_opportunities.back() != text.size())
        break_opportunities.push_back(static_cast<int>(text.size()));
}

qreal NameLines::x_at(int position) const
{
    // Every width asks about the same few places: each is found on the line once.
    const auto known = places.constFind(position);
    if (known != places.cend())
        return known.value();
    const qreal x = shaped->lineAt(0).cursorToX(position);
    places.insert(position, x);
    return x;
}

qreal NameLines::width_of(int from, int to) const
{
    return qAbs(x_at(to) - x_at(from));
}

bool NameLines::fits(int from, int end, int width) const
{
    return width_of(from, end) <= width;
}

qreal NameLines::overhang_before(int end) const
{
    // As Qt's layout measures it: the ink's right edge past the glyph's
    // advance in whole pixels.
    qreal overhang = 0;
    const QList<QGlyphRun> runs = shaped->lineAt(0).glyphRuns(end - 1, 1);
    for (const QGlyphRun& run : runs) {
        const QRawFont raw = run.rawFont();
        for (const quint32 glyph : run.glyphIndexes()) {
            const QList<QPointF> advance = raw.advancesForGlyphIndexes(QList<quint32>{glyph});
            if (!advance.isEmpty())
                overhang =
                    qMax(overhang, raw.boundingRect(glyph).right() - qRound(advance.first().x()));
        }
    }
    return overhang;
}

int NameLines::line_end(int from, int width) const
{
    int fitted = -1;
    for (auto next = std::upper_bound(break_opportunities.begin(), break_opportunities.end(), from);
         next != break_opportunities.end(); ++next) {
        // Spaces at a line's end hang past it, as in Qt's own layout; spaces
        // at its start go with what follows them.
        const int content_ends = without_trailing_spaces(text, from, *next);
        if (content_ends == from)
            continue;
        if (!fits(from, content_ends, width))
            break;
        fitted = *next;
    }
    if (fitted > from)
        return fitted;
    // Not even the first word fits: its characters, as many as fit and one
    // at least, after the spaces before it.
    int end = from;
    while (end < text.size() && text.at(end).isSpace())
        ++end;
    end = shaped->nextCursorPosition(end);
    for (int next = shaped->nextCursorPosition(end);
         next > end && width_of(from, next) + overhang_before(next) <= width;
         next = shaped->nextCursorPosition(next))
        end = next;
    return end;
}

NameLines::Lines NameLines::at(int width, int most_lines) const
{
    Lines broken = counted_at(width, most_lines);
    elide_last(broken, width);
    return broken;
}

void NameLines::elide_last(Lines& broken, int width) const
{
    if (!broken.rest_too_long)
        return;
    // The rest of the name, cut at its end as it is painted: shaped on its own.
    QString& rest = broken.lines.last();
    const QString elided = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    broken.cut = elided != rest;
    rest = elided;
    if (broken.cut && !broken.spans.empty())
        broken.spans.back() = {-1, -1};
    broken.rest_too_long = false;
}

NameLines::Lines NameLines::counted_at(int width, int most_lines) const
{
    find_break_opportunities();
    if (!reads_one_way_once())
        return laid_out_by_qt(width, most_lines);
    Lines broken;
    const int end = static_cast<int>(text.size());
    for (int from = 0; from < end && broken.lines.size() < most_lines;) {
        if (broken.lines.size() == most_lines - 1) {
            // The last line the button has: the rest of the name.
            broken.lines << text.mid(from).trimmed();
            broken.spans.push_back(span_of(from, end));
            const qreal rest = width_of(from, without_trailing_spaces(text, from, end));
            broken.rest_too_long = rest > width;
            broken.widest = qMax(broken.widest, rest);
            break;
        }
        const int line_ends = line_end(from, width);
        broken.lines << text.mid(from, line_ends - from).trimmed();
        broken.spans.push_back(span_of(from, line_ends));
        broken.widest =
            qMax(broken.widest, width_of(from, without_trailing_spaces(text, from, line_ends)));
        from = line_ends;
    }
    if (broken.lines.isEmpty()) {
        broken.lines << text;
        broken.spans.clear();
    }
    return broken;
}

bool NameLines::reads_one_way_once() const
{
    if (!one_direction)
        one_direction = reads_one_way(text, text.isRightToLeft());
    return *one_direction;
}

NameLines::Lines NameLines::whole_line() const
{
    Lines whole_text;
    whole_text.lines << text;
    whole_text.widest = whole;
    // Spaces at its ends count in its place, and a name that mixes reading
    // directions is placed by Qt.
    const auto length = static_cast<int>(text.size());
    const bool padded = length > 0 && (text.front().isSpace() || text.back().isSpace());
    if (length > 0 && !padded && reads_one_way_once())
        whole_text.spans.emplace_back(0, length);
    else
        whole_text.spans.emplace_back(-1, -1);
    return whole_text;
}

bool NameLines::may_break_at(int position) const
{
    return position == 0 ||
           std::binary_search(break_opportunities.begin(), break_opportunities.end(), position);
}

std::pair<int, int> NameLines::span_of(int from, int to) const
{
    // A line broken inside a word is shaped anew on its own: joined letters
    // and ligatures take other forms where the word is cut.
    if (!may_break_at(from) || !may_break_at(to))
        return {-1, -1};
    int first = from;
    while (first < to && text.at(first).isSpace())
        ++first;
    return {first, without_trailing_spaces(text, first, to)};
}

bool NameLines::draw(QPainter& painter, const Lines& broken, qsizetype index, const QRectF& room,
                     Qt::Alignment alignment, Qt::LayoutDirection direction) const
{
    if (index < 0 || index >= static_cast<qsizetype>(broken.spans.size()) ||
        (direction == Qt::RightToLeft) != text.isRightToLeft())
        return false;
    const auto [from, to] = broken.spans[static_cast<std::size_t>(index)];
    if (from < 0 || from >= to)
        return false;
    const QTextLine line = shaped->lineAt(0);
    const QList<QGlyphRun> runs = line.glyphRuns(from, to - from);
    // The height the line has laid out alone: the font's, or more where
    // another font stands in for some of its characters.
    const QFontMetricsF metrics(font);
    qreal ascent = metrics.ascent();
    qreal descent = metrics.descent();
    for (const QGlyphRun& run : runs) {
        ascent = qMax(ascent, run.rawFont().ascent());
        descent = qMax(descent, run.rawFont().descent());
    }
    // Placed as QPainter places a line of text in a rectangle.
    const qreal advance = width_of(from, to);
    const Qt::Alignment placed = QStyle::visualAlignment(direction, alignment);
    qreal x = 0;
    if (placed & Qt::AlignRight)
        x = room.width() - advance;
    else if (placed & Qt::AlignHCenter)
        x = (room.width() - advance) / 2;
    qreal y = 0;
    if (placed & Qt::AlignBottom)
        y = room.height() - (ascent + descent);
    else if (placed & Qt::AlignVCenter)
        y = (room.height() - (ascent + descent)) / 2;
    const QRectF bounds(room.x() + x, room.y() + y, advance, ascent + descent);
    // The glyphs stand where they stand on the one line: moved to this line's
    // place, its baseline `ascent` below its top.
    const QPointF moved(bounds.x() - qMin(x_at(from), x_at(to)),
                        bounds.y() + ascent - line.ascent());
    const bool clipped = !room.contains(bounds);
    if (clipped) {
        painter.save();
        painter.setClipRect(room, Qt::IntersectClip);
    }
    for (const QGlyphRun& run : runs)
        painter.drawGlyphRun(moved, run);
    if (clipped)
        painter.restore();
    return true;
}

qreal NameLines::widest_word() const
{
    find_break_opportunities();
    if (!reads_one_way_once()) {
        QTextLayout layout(text, font);
        layout.setTextOption(shaped->textOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(0);
        layout.endLayout();
        return layout.minimumWidth();
    }
    qreal widest = 0;
    int from = 0;
    for (const int next : break_opportunities) {
        while (from < next && text.at(from).isSpace())
            ++from;
        widest = qMax(widest, width_of(from, without_trailing_spaces(text, from, next)));
        from = next;
    }
    return widest;
}

NameLines::Lines NameLines::laid_out_by_qt(int width, int most_lines) const
{
    Lines broken;
    QTextLayout layout(text, font);
    layout.setTextOption(shaped->textOption());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (broken.lines.size() == most_lines - 1) {
            broken.lines << text.mid(line.textStart()).trimmed();
            broken.rest_too_long = true;
            break;
        }
        broken.lines << text.mid(line.textStart(), line.textLength()).trimmed();
        broken.widest = qMax(broken.widest, line.horizontalAdvance());
    }
    layout.endLayout();
    if (broken.lines.isEmpty())
        broken.lines << text;
    return broken;
}
