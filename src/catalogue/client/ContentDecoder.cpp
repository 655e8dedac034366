/*
 * Inflates a coded body as it arrives. feed() lends zlib the piece, and each round of inflate()
 * fills one reused buffer that goes straight to the sink. The zlib state lasts between calls, so
 * pieces may be cut anywhere but must come in order. A stream that merely stops is no failure
 * here; it shows only in finished() staying false.
 */
#include "catalogue/client/ContentDecoder.h"

#include <zlib.h>

namespace {

// 15 bits of window, plus 32: zlib tells a gzip stream from a zlib one by its header.
constexpr int gzip_or_zlib_window = 15 + 32;
// The most bytes one sink call gets, however far a piece expands.
constexpr qsizetype output_size = 128 * 1024;

const Failure damaged{QStringLiteral("the server sent a damaged compressed file")};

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

ContentDecoder::ContentDecoder() : stream(std::make_unique<Stream>()), output(output_size, '\0')
{
    // A constructor cannot return a failure, so feed() reports it.
    stream->started = inflateInit2(&stream->z, gzip_or_zlib_window) == Z_OK;
}

ContentDecoder::~ContentDecoder() = default;

Outcome<> ContentDecoder::feed(QByteArrayView piece, const Sink& sink)
{
    if (!stream->started)
        return Failure{QStringLiteral("zlib could not start decoding")};
    // Tested before the end check, so an empty piece after the end is accepted.
    if (piece.isEmpty())
        return {};
    if (ended)
        return Failure{QStringLiteral("the server sent more after the end of the compressed file")};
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
        if (result == Z_STREAM_END)
            ended = true;
        else if (result == Z_BUF_ERROR && produced == 0)
            return damaged; // no progress with input left: cannot happen with a sound stream
    }
    // inflate() stops at the first end marker, so 10 bytes behind it in the same piece leave
    // avail_in at 10.
    if (z.avail_in > 0)
        return Failure{QStringLiteral("the server sent more after the end of the compressed file")};
    return {};
}
