#include "catalogue/client/ContentDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace {

// 15 bits of window, plus 32: zlib tells a gzip stream from a zlib one by its
// header. Negative: raw deflate, without a header.
constexpr int gzip_or_zlib_window = 15 + 32;
constexpr int raw_deflate_window = -15;
constexpr qsizetype output_size = 128 * 1024;
// Enough of a stream to tell gzip, zlib and raw deflate apart.
constexpr qsizetype head_size = 2;

const Failure damaged{QStringLiteral("the server sent a damaged compressed file")};
const Failure more_after_the_end{
    QStringLiteral("the server sent more after the end of the compressed file")};

bool is_gzip_head(QByteArrayView head)
{
    return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
           static_cast<unsigned char>(head[1]) == 0x8b;
}

// RFC 1950, 2.2: deflate as method, a window zlib takes, and a check that holds.
bool is_zlib_head(QByteArrayView head)
{
    const auto method = static_cast<unsigned char>(head[0]);
    const auto flags = static_cast<unsigned char>(head[1]);
    return (method & 0x0f) == 8 && (method >> 4) <= 7 && ((method << 8) | flags) % 31 == 0;
}

} // namespace

struct ContentDecoder::Stream {
    z_stream z{};
    bool started = false;
    ~Stream()
    {
        if (started)
            inflateEnd(&z);
    }
};

ContentDecoder::ContentDecoder(Coding what)
    : stream(std::make_unique<Stream>()), coding(what), output(output_size, '\0')
{
}

ContentDecoder::~ContentDecoder() = default;

Outcome<> ContentDecoder::start(QByteArrayView first_bytes)
{
    int window = gzip_or_zlib_window;
    if (coding == Coding::deflate && !is_zlib_head(first_bytes))
        window = raw_deflate_window;
    const int result =
        stream->started ? inflateReset2(&stream->z, window) : inflateInit2(&stream->z, window);
    if (result != Z_OK)
        return Failure{QStringLiteral("zlib could not start decoding")};
    stream->started = true;
    return {};
}

Outcome<> ContentDecoder::feed(QByteArrayView piece, const Sink& sink)
{
    while (!piece.isEmpty()) {
        if (!stream->started || ended) {
            // A gzip member may follow the one that ended (RFC 1952, 2.2);
            // nothing else may follow a stream's end.
            const qsizetype taken = std::min(head_size - head.size(), piece.size());
            head += piece.first(taken);
            piece = piece.sliced(taken);
            if (head.size() < head_size)
                return {};
            if (ended && (coding != Coding::gzip || !is_gzip_head(head)))
                return more_after_the_end;
            if (Outcome<> started = start(head); !started)
                return started;
            ended = false;
            const QByteArray first_bytes = std::exchange(head, QByteArray());
            if (Outcome<> decoded = inflate_piece(first_bytes, sink); !decoded)
                return decoded;
            // A stream short enough to end inside its first bytes.
            head = first_bytes.last(static_cast<qsizetype>(stream->z.avail_in));
            continue;
        }
        const Outcome<> decoded = inflate_piece(piece, sink);
        if (!decoded)
            return decoded;
        piece = piece.last(static_cast<qsizetype>(stream->z.avail_in));
    }
    return {};
}

// Decodes until `piece` is used up or its stream ends; what is left of it
// stays in zlib's avail_in.
Outcome<> ContentDecoder::inflate_piece(QByteArrayView piece, const Sink& sink)
{
    z_stream& z = stream->z;
    // zlib reads without writing; its interface predates const.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = static_cast<uInt>(piece.size());
    while (z.avail_in > 0 && !ended) {
        z.next_out = reinterpret_cast<Bytef*>(output.data());
        z.avail_out = static_cast<uInt>(output.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return damaged;
        const qsizetype produced = output.size() - static_cast<qsizetype>(z.avail_out);
        if (produced > 0) {
            if (Outcome<> taken = sink(QByteArrayView(output.constData(), produced)); !taken)
                return taken;
        }
        if (result == Z_STREAM_END) {
            ended = true;
            ++ends;
        } else if (result == Z_BUF_ERROR && produced == 0) {
            return damaged; // no progress with input left: cannot happen with a sound stream
        }
    }
    return {};
}
