#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <Qt>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QPaintDevice;
class QRectF;
class QTextLayout;

// A name broken into the lines a button shows (or a page's description into
// its lines), at whatever width a layout asks about, from one shaping of the
// text.
//
// Shaping is most of what a page of names costs, and a QTextLayout shapes its
// text anew each time it is laid out at another width (beginLayout() drops the
// shaping). Colour emoji cost the most: Qt 6.4 keeps no metrics for a colour
// bitmap font and decodes each emoji's picture whenever it is shaped. So the
// name is shaped once, as one line, and each width breaks it at Qt's own break
// opportunities, measured on that line. A name that mixes reading directions
// cannot be measured piece by piece on one line (its parts are reordered), so
// it is laid out by Qt at each width instead.
//
// The lines are painted from the same shaping where a line's text, shaped on
// its own, would come out the same: a line that begins and ends where the name
// may break, in the name's own reading direction.
class NameLines {
public:
    NameLines(const QString& name, const QFont& font, const QPaintDevice* measured_on);
    // The same text in the same font, measured on a device of the same
    // resolution, shaped once for the program's run: for the few texts it
    // shows on every visit of a page (its descriptions). Only the last few
    // asked for are kept.
    static std::shared_ptr<const NameLines> shared(const QString& text, const QFont& font,
                                                   const QPaintDevice* measured_on);
    ~NameLines();
    NameLines(const NameLines&) = delete;
    NameLines& operator=(const NameLines&) = delete;

    // What the whole name measures on one line.
    qreal whole_width() const { return whole; }

    // The lines the name takes `width` wide, `most_lines` at most, each without
    // the spaces at its ends. Where the rest of the name does not fit on the
    // last line, that line is cut at the name's end and marked with "…", as
    // QFontMetrics::elidedText cuts it, and `cut` is set.
    struct Lines {
        QStringList lines;
        bool cut = false;
        // counted_at(): the last line, the rest of the name, is yet to be cut.
        bool rest_too_long = false;
        // The advance of the widest line, before any is cut.
        qreal widest = 0;
        // Where each line's text stands in the name, for the lines that can be
        // painted from its one shaping; {-1, -1} for any other.
        std::vector<std::pair<int, int>> spans;
    };
    Lines at(int width, int most_lines) const;
    // The same lines, the last one not yet cut: as many as at() gives, which
    // is all a height needs, without shaping the rest of the name again.
    Lines counted_at(int width, int most_lines) const;
    // Cuts the last line of counted_at()'s lines as at() does.
    void elide_last(Lines& lines, int width) const;
    // The advance of the widest piece of the text no line breaks.
    qreal widest_word() const;

    // The whole text as the one line of a name that fits, with its span where
    // it can be painted from the shaping (as draw() paints it).
    Lines whole_line() const;

    // Paints line `index` of `lines` in `room`, placed by `alignment` as
    // QPainter::drawText() places a line of text, in the painter's pen, from
    // the name's one shaping. False, painting nothing, for a line that must be
    // shaped on its own (a cut one, one of a name Qt lays out, one that breaks
    // inside a word) or where `direction` is not the name's own.
    bool draw(QPainter& painter, const Lines& lines, qsizetype index, const QRectF& room,
              Qt::Alignment alignment, Qt::LayoutDirection direction) const;

private:
    // Where `position` stands on the one line, and the width of text[from, to).
    qreal x_at(int position) const;
    qreal width_of(int from, int to) const;
    // Whether text[from, end) fits on a line `width` wide, by its advance.
    // Between words Qt's own layout sometimes also counts how far the last
    // glyph's ink reaches past its advance, so a line may end a word later
    // than Qt's would at a width a pixel or two narrower.
    bool fits(int from, int end, int width) const;
    // Where the line starting at `from` ends in `width`: after the last break
    // opportunity that fits, or, where not even the first word fits, after the
    // last character that does (one at least).
    int line_end(int from, int width) const;
    // How far the ink of the glyph before `end` reaches past its advance, as
    // Qt's layout counts it when it breaks inside a word.
    qreal overhang_before(int end) const;
    Lines laid_out_by_qt(int width, int most_lines) const;
    void find_break_opportunities() const;
    bool may_break_at(int position) const;
    bool reads_one_way_once() const;
    // Where the trimmed text of the line text[from, to) stands, if it can be
    // painted from the one shaping.
    std::pair<int, int> span_of(int from, int to) const;

    QString text;
    // The font as it measures on the device the name was measured on.
    QFont font;
    int dpi;
    std::unique_ptr<QTextLayout> shaped;
    qreal whole = 0;
    mutable bool looked_for_breaks = false;
    mutable std::optional<bool> one_direction;
    // Where a line may break, in order; the text's end last.
    mutable std::vector<int> break_opportunities;
    mutable QHash<int, qreal> places;
};
