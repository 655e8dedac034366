// Any compressed body a server may send, decoded as gzip and as deflate: whole,
// and again in pieces cut where the input says. However the body arrives, the
// decoded bytes, the outcome and whether the stream ended must be the same.

#include "catalogue/client/ContentDecoder.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Decoded {
    QByteArray bytes;
    bool ok = true;
    QString reason;
    bool finished = false;
    int streams = 0;
    // Bytes decoded before a failure depend on where the pieces were cut.
    bool same_as(const Decoded& other) const
    {
        return ok == other.ok && reason == other.reason && finished == other.finished &&
               streams == other.streams && (!ok || bytes == other.bytes);
    }
};

// 8 MiB of output is as far as any test needs to look.
constexpr qsizetype enough = 8 << 20;

Decoded decode(ContentDecoder::Coding coding, QByteArrayView body, std::uint8_t cut_every)
{
    ContentDecoder decoder(coding);
    Decoded decoded;
    const auto sink = [&decoded](QByteArrayView piece) -> Outcome<> {
        decoded.bytes.append(piece);
        if (decoded.bytes.size() > enough)
            return Failure{QStringLiteral("enough")};
        return {};
    };
    const qsizetype step = cut_every == 0 ? body.size() : cut_every;
    for (qsizetype start = 0; start < body.size() && decoded.ok; start += step) {
        const Outcome<> fed =
            decoder.feed(body.sliced(start, std::min(step, body.size() - start)), sink);
        if (!fed) {
            decoded.ok = false;
            decoded.reason = fed.reason();
        }
    }
    decoded.finished = decoder.finished();
    decoded.streams = decoder.streams_ended();
    return decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t cut_every = data[0];
    const QByteArrayView body(reinterpret_cast<const char*>(data + 1),
                              static_cast<qsizetype>(size - 1));
    for (const ContentDecoder::Coding coding :
         {ContentDecoder::Coding::gzip, ContentDecoder::Coding::deflate}) {
        const Decoded whole = decode(coding, body, 0);
        const Decoded in_pieces = decode(coding, body, cut_every);
        // A sink that stops takes a different share of a piece; only a run
        // that decoded within bounds is compared.
        if (whole.reason != QStringLiteral("enough") &&
            in_pieces.reason != QStringLiteral("enough") && !whole.same_as(in_pieces))
            __builtin_trap();
    }
    return 0;
}
