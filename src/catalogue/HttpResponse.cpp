#include "catalogue/HttpResponse.h"

#include <algorithm>

namespace {

// Far above what any real server sends; a bound on what a broken one can make
// the program keep.
constexpr qsizetype head_limit = 64 * 1024;
constexpr qsizetype chunk_size_line_limit = 4 * 1024;
// Fifteen hex digits stay below 2^60: no overflow while adding them up.
constexpr qsizetype chunk_size_digits_limit = 15;
constexpr qsizetype content_length_digits_limit = 18;

bool is_token_char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Reason phrases hold tabs, spaces and visible characters only: they are printed.
bool is_reason_char(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

QList<QByteArrayView> list_items(QByteArrayView value)
{
    QList<QByteArrayView> items;
    for (qsizetype start = 0; start <= value.size();) {
        qsizetype end = value.indexOf(',', start);
        if (end < 0)
            end = value.size();
        if (const QByteArrayView item = trimmed(value.sliced(start, end - start)); !item.isEmpty())
            items.append(item);
        start = end + 1;
    }
    return items;
}

} // namespace

HttpResponse::Piece HttpResponse::read(QByteArrayView input)
{
    switch (current) {
    case State::Head:
        return Piece{read_head(input), {}};
    case State::Body:
        if (framing == Framing::Chunked)
            return read_chunked(input);
        if (framing == Framing::Length) {
            const qsizetype size =
                static_cast<qsizetype>(std::min<qint64>(remaining, input.size()));
            remaining -= size;
            if (remaining == 0)
                current = State::Done;
            return Piece{size, input.first(size)};
        }
        return Piece{input.size(), input};
    case State::Done:
    case State::Failed:
        break;
    }
    return Piece{};
}

bool HttpResponse::close()
{
    if (current == State::Body && framing == Framing::UntilClose)
        current = State::Done;
    if (current == State::Done)
        return true;
    if (current != State::Failed)
        fail(current == State::Head && head_lines.isEmpty() && line.isEmpty()
                 ? QStringLiteral("the connection closed before an answer arrived")
                 : QStringLiteral("the connection closed before the whole answer arrived"));
    return false;
}

std::optional<QByteArray> HttpResponse::field(QByteArrayView name) const
{
    std::optional<QByteArray> value;
    for (const auto& [field_name, field_value] : fields) {
        if (field_name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        value = value ? *value + ", " + field_value : field_value;
    }
    return value;
}

HttpResponse::Line HttpResponse::read_line(QByteArrayView input, qsizetype limit, qsizetype& used)
{
    const qsizetype end = input.indexOf('\n');
    const QByteArrayView taken = end < 0 ? input : input.first(end);
    used = end < 0 ? input.size() : end + 1;
    // One more for the carriage return that may come before the line feed.
    if (line.size() + taken.size() > limit + 1)
        return Line::TooLong;
    line += taken;
    if (end < 0)
        return Line::Partial;
    if (line.endsWith('\r'))
        line.chop(1);
    return line.size() > limit ? Line::TooLong : Line::Complete;
}

qsizetype HttpResponse::read_head(QByteArrayView input)
{
    qsizetype used = 0;
    while (used < input.size()) {
        qsizetype taken = 0;
        const Line result = read_line(input.sliced(used), head_limit - head_size, taken);
        used += taken;
        if (result == Line::TooLong) {
            fail(QStringLiteral("the answer's header is larger than %1 bytes").arg(head_limit));
            return used;
        }
        if (result == Line::Partial)
            return used;
        head_size += taken;
        QByteArray complete_line = std::exchange(line, QByteArray());
        if (!complete_line.isEmpty()) {
            head_lines.append(std::move(complete_line));
            continue;
        }
        if (head_lines.isEmpty())
            continue; // an empty line before the status line is tolerated

        if (!parse_head())
            return used;
        head_lines.clear();
        head_size = 0;
        if (status_code < 200) {
            fields.clear(); // an interim answer: the real one follows
            continue;
        }
        if (choose_framing())
            current = framing == Framing::None ? State::Done : State::Body;
        return used;
    }
    return used;
}

bool HttpResponse::parse_head()
{
    // HTTP/1.x, a space, three digits, then a space and a reason phrase (which
    // may be empty or left out).
    const QByteArray& status_line = head_lines.front();
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const bool well_formed =
        status_line.size() >= 12 && status_line.startsWith("HTTP/1.") && is_digit(status_line[7]) &&
        status_line[8] == ' ' && is_digit(status_line[9]) && is_digit(status_line[10]) &&
        is_digit(status_line[11]) && (status_line.size() == 12 || status_line[12] == ' ') &&
        std::all_of(status_line.begin() + 12, status_line.end(), is_reason_char);
    if (!well_formed) {
        fail(QStringLiteral("the answer does not begin with an HTTP/1 status line"));
        return false;
    }
    status_code = status_line.mid(9, 3).toInt();
    reason_phrase = QString::fromUtf8(status_line.mid(13));

    fields.clear();
    for (qsizetype i = 1; i < head_lines.size(); ++i) {
        const QByteArray& field_line = head_lines[i];
        if (field_line.front() == ' ' || field_line.front() == '\t') {
            // An obsolete line folding continues the field before it.
            if (fields.isEmpty()) {
                fail(QStringLiteral("the answer has a malformed header field"));
                return false;
            }
            fields.back().second += ' ' + trimmed(field_line).toByteArray();
            continue;
        }
        const qsizetype colon = field_line.indexOf(':');
        const QByteArrayView name = QByteArrayView(field_line).first(std::max<qsizetype>(colon, 0));
        if (colon <= 0 || !std::all_of(name.begin(), name.end(), is_token_char)) {
            fail(QStringLiteral("the answer has a malformed header field"));
            return false;
        }
        fields.append({name.toByteArray().toLower(),
                       trimmed(QByteArrayView(field_line).sliced(colon + 1)).toByteArray()});
    }
    return true;
}

bool HttpResponse::choose_framing()
{
    if (status_code == 204 || status_code == 304) {
        framing = Framing::None;
        return true;
    }
    if (const auto codings = field("Transfer-Encoding")) {
        for (const QByteArrayView coding : list_items(*codings))
            if (coding.compare("chunked", Qt::CaseInsensitive) != 0) {
                fail(QStringLiteral("the answer uses the transfer coding \"%1\", which this "
                                    "program does not read")
                         .arg(QString::fromLatin1(coding)));
                return false;
            }
        framing = Framing::Chunked;
        chunk_part = ChunkPart::Size;
        return true;
    }
    if (const auto lengths = field("Content-Length")) {
        // Several values are allowed only if they agree.
        const QList<QByteArrayView> values = list_items(*lengths);
        const auto valid = [&values](QByteArrayView value) {
            return !value.isEmpty() && value.size() <= content_length_digits_limit &&
                   std::all_of(value.begin(), value.end(),
                               [](char c) { return c >= '0' && c <= '9'; }) &&
                   value == values.front();
        };
        if (values.isEmpty() || !std::all_of(values.begin(), values.end(), valid)) {
            fail(QStringLiteral("the answer has an invalid Content-Length"));
            return false;
        }
        remaining = values.front().toLongLong();
        framing = remaining == 0 ? Framing::None : Framing::Length;
        return true;
    }
    framing = Framing::UntilClose;
    return true;
}

HttpResponse::Piece HttpResponse::read_chunked(QByteArrayView input)
{
    qsizetype used = 0;
    while (used < input.size()) {
        if (chunk_part == ChunkPart::Data) {
            const qsizetype size =
                static_cast<qsizetype>(std::min<qint64>(remaining, input.size() - used));
            remaining -= size;
            if (remaining == 0)
                chunk_part = ChunkPart::DataEnd;
            return Piece{used + size, input.sliced(used, size)};
        }

        const qsizetype limit = chunk_part == ChunkPart::Size      ? chunk_size_line_limit
                                : chunk_part == ChunkPart::DataEnd ? 0
                                                                   : head_limit - trailer_size;
        qsizetype taken = 0;
        const Line result = read_line(input.sliced(used), limit, taken);
        used += taken;
        if (result == Line::Partial)
            break;
        if (result == Line::TooLong) {
            fail(chunk_part == ChunkPart::Size
                     ? QStringLiteral("the answer has a malformed chunk size")
                 : chunk_part == ChunkPart::DataEnd
                     ? QStringLiteral("a chunk of the answer is longer than its size")
                     : QStringLiteral("the answer's trailer is larger than %1 bytes")
                           .arg(head_limit));
            break;
        }
        const QByteArray complete_line = std::exchange(line, QByteArray());
        switch (chunk_part) {
        case ChunkPart::Size: {
            // Hex digits, then optionally spaces and extensions after ";".
            qsizetype digits = 0;
            qint64 size = 0;
            for (; digits < complete_line.size() && hex_value(complete_line[digits]) >= 0; ++digits)
                if (digits < chunk_size_digits_limit)
                    size = size * 16 + hex_value(complete_line[digits]);
            const QByteArrayView rest = trimmed(QByteArrayView(complete_line).sliced(digits));
            if (digits == 0 || digits > chunk_size_digits_limit ||
                (!rest.isEmpty() && rest.front() != ';')) {
                fail(QStringLiteral("the answer has a malformed chunk size"));
                return Piece{used, {}};
            }
            remaining = size;
            chunk_part = size == 0 ? ChunkPart::Trailer : ChunkPart::Data;
            break;
        }
        case ChunkPart::DataEnd:
            chunk_part = ChunkPart::Size;
            break;
        case ChunkPart::Trailer:
            if (complete_line.isEmpty()) {
                current = State::Done;
                return Piece{used, {}};
            }
            trailer_size += taken;
            break;
        case ChunkPart::Data:
            break;
        }
    }
    return Piece{used, {}};
}

void HttpResponse::fail(const QString& what)
{
    current = State::Failed;
    failure = what;
}
