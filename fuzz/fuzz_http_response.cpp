// Any bytes taken as an answer off the connection. Reading them whole and reading
// them a byte at a time must end the same way, with the same body.

#include "catalogue/HttpResponse.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Outcome {
    HttpResponse::State state;
    QString error;
    int status;
    QByteArray body;

    bool operator==(const Outcome&) const = default;
};

Outcome read_in_pieces(QByteArrayView input, qsizetype piece_size)
{
    HttpResponse answer;
    QByteArray body;
    const auto ended = [&answer] {
        return answer.state() == HttpResponse::State::Done ||
               answer.state() == HttpResponse::State::Failed;
    };
    for (qsizetype start = 0; start < input.size() && !ended(); start += piece_size) {
        QByteArrayView piece = input.sliced(start);
        piece = piece.first(std::min(piece_size, piece.size()));
        while (!piece.isEmpty() && !ended()) {
            const HttpResponse::Piece read = answer.read(piece);
            // Every call makes progress, and the body lies within what it took.
            if (read.used <= 0 || read.used > piece.size() || read.body.size() > read.used)
                __builtin_trap();
            if (!read.body.isEmpty() &&
                (read.body.data() < piece.data() ||
                 read.body.data() + read.body.size() > piece.data() + read.used))
                __builtin_trap();
            body += read.body.toByteArray();
            piece = piece.sliced(read.used);
        }
    }
    if (!ended())
        answer.close();
    if (!ended())
        __builtin_trap();
    return Outcome{answer.state(), answer.error(), answer.status(), body};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Outcome whole = read_in_pieces(input, std::max<qsizetype>(input.size(), 1));
    if (!(read_in_pieces(input, 1) == whole))
        __builtin_trap();
    return 0;
}
