#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Reads one HTTP/1.1 answer as it comes off the connection, in pieces of any
// size: the status line and header fields, then the body as its framing gives
// it (Content-Length, chunked, or up to the end of the connection). Interim 1xx
// answers are skipped. It keeps only the head and the line being read; the body
// is handed back in place, never copied.
class HttpResponse {
public:
    enum class State { Head, Body, Done, Failed };

    struct Piece {
        qsizetype used = 0;  // bytes taken from the input
        QByteArrayView body; // body bytes among them, a view into the input
    };

    // Takes bytes from the start of `input`. It stops at the end of the head, so
    // that the caller sees the head before any of the body, and at the end of a
    // body piece or of the answer; call again with what is left.
    Piece read(QByteArrayView input);

    // The connection has closed. True if the answer is complete (a body that runs
    // to the end of the connection ends here); otherwise the answer has failed.
    bool close();

    State state() const { return current; }
    // Valid once the state is past Head.
    int status() const { return status_code; }
    const QString& reason() const { return reason_phrase; }
    // The value of a header field (several fields of one name joined by ", ").
    std::optional<QByteArray> field(QByteArrayView name) const;
    // What was wrong, once the state is Failed.
    const QString& error() const { return failure; }

private:
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class ChunkPart { Size, Data, DataEnd, Trailer };

    enum class Line { Partial, Complete, TooLong };

    qsizetype read_head(QByteArrayView input);
    // Adds to `line` up to the next line end; `used` is what it took.
    Line read_line(QByteArrayView input, qsizetype limit, qsizetype& used);
    bool parse_head();
    bool choose_framing();
    Piece read_chunked(QByteArrayView input);
    void fail(const QString& what);

    State current = State::Head;
    QByteArray line; // the line being read, without its end
    QList<QByteArray> head_lines;
    qsizetype head_size = 0;
    int status_code = 0;
    QString reason_phrase;
    QList<std::pair<QByteArray, QByteArray>> fields; // names in lower case
    Framing framing = Framing::None;
    ChunkPart chunk_part = ChunkPart::Size;
    qint64 remaining = 0; // of the body (Length) or of the chunk (Chunked)
    qsizetype trailer_size = 0;
    QString failure;
};
