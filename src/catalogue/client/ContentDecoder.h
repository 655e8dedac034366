#pragma once

#include "app/shared/Outcome.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>

// The body of an answer sent with a content coding, decoded piece by piece as
// it arrives. zlib reads the gzip and zlib ("deflate") streams, and only a
// stream that reached its own end, with nothing after it, is whole: curl's own
// decoder takes a stream cut short for a success and says nothing of it.
class ContentDecoder {
public:
    // What the decoded bytes go to; a failure there ends the decoding.
    using Sink = std::function<Outcome<>(QByteArrayView)>;

    ContentDecoder();
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes `piece`, the next bytes of the stream, into `sink`.
    Outcome<> feed(QByteArrayView piece, const Sink& sink);
    // Whether the stream reached its end marker.
    bool finished() const { return ended; }

private:
    struct Stream;
    std::unique_ptr<Stream> stream;
    QByteArray output;
    bool ended = false;
};
