#pragma once

#include "app/shared/Outcome.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>

// The body of an answer sent with a content coding, decoded piece by piece as
// it arrives. zlib reads the gzip streams, every member of one that has several,
// and "deflate" both as a zlib stream and as raw deflate, as browsers read it.
// Only a stream that reached its own end, with nothing after it, is whole:
// curl's own decoder takes a stream cut short for a success and says nothing of it.
class ContentDecoder {
public:
    enum class Coding { gzip, deflate };
    // What the decoded bytes go to; a failure there ends the decoding.
    using Sink = std::function<Outcome<>(QByteArrayView)>;

    explicit ContentDecoder(Coding coding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes `piece`, the next bytes of the stream, into `sink`.
    Outcome<> feed(QByteArrayView piece, const Sink& sink);
    // Whether the stream reached its end marker, with no member begun after it.
    bool finished() const { return ended && head.isEmpty(); }
    // How many gzip members (or streams of another coding) reached their end.
    int streams_ended() const { return ends; }

private:
    // Starts zlib on the stream that `head`, its first two bytes, begin.
    Outcome<> start(QByteArrayView first_bytes);
    Outcome<> inflate_piece(QByteArrayView piece, const Sink& sink);

    struct Stream;
    std::unique_ptr<Stream> stream;
    Coding coding;
    QByteArray output;
    // The first bytes of a stream or member, kept until there are enough to
    // tell its kind.
    QByteArray head;
    bool ended = false;
    int ends = 0;
};
