/*
 * Feeds prepared HTTP answers to HttpResponse, with no network, and compares the final state,
 * status, reason and body with what is expected. A row of answers_data() is one input with its
 * outcome; answers() passes it to read_in_pieces() at several piece sizes, which plays the part of
 * the connection and closes it if the answer is still incomplete. The rows thus settle both how an
 * answer is read and how much of it is kept when reading fails.
 */
#include "catalogue/HttpResponse.h"

#include <QTest>

// Reading HTTP/1.1 answers as they come off the connection. Every case is read
// whole, a byte at a time and in pieces of 5 bytes: what arrives together must
// not change what is read.
class TestHttpResponse : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void fields_are_found_by_any_letter_case();
};

namespace {

struct Outcome {
    // State and error share one string, so that a single comparison covers both and a failure
    // message shows them together.
    QString state; // "done", or "failed: " and the error
    int status = 0;
    QString reason;
    // The body bytes handed out before the end, including those that came before a failure.
    QByteArray body;

    // Compares all four members, so a right error with a wrong status or partial body still fails.
    bool operator==(const Outcome&) const = default;
    QString description() const
    {
        // The body is cut to 40 bytes to keep the message readable. Latin-1 turns every byte into
        // a character, so bytes that are not valid UTF-8 still show.
        return state + QStringLiteral(", status ") + QString::number(status) +
               QStringLiteral(" \"") + reason + QStringLiteral("\", body \"") +
               QString::fromLatin1(body.left(40)) + u'"';
    }
};

// Reads `input` in pieces of `piece_size` bytes, then the connection closes.
Outcome read_in_pieces(const QByteArray& input, qsizetype piece_size)
{
    // A fresh reader for each call: the state of one pass must not reach the next.
    HttpResponse answer;
    Outcome outcome;
    // The two final states. Once one is reached, no more input is given and the connection is not
    // closed either, so bytes after a complete answer stay unread.
    const auto ended = [&answer] {
        return answer.state() == HttpResponse::State::Done ||
               answer.state() == HttpResponse::State::Failed;
    };
    for (qsizetype start = 0; start < input.size() && !ended(); start += piece_size) {
        QByteArrayView piece = QByteArrayView(input).sliced(start);
        // The last piece may be shorter: 12 bytes in pieces of 5 are read as 5, 5 and 2.
        piece = piece.first(std::min(piece_size, piece.size()));
        while (!piece.isEmpty() && !ended()) {
            // One call may use only part of the piece, for instance up to the end of the head, so
            // the rest is offered again. This ends only if every call uses at least one byte or
            // reaches a final state.
            const HttpResponse::Piece read = answer.read(piece);
            outcome.body += read.body.toByteArray();
            piece = piece.sliced(read.used);
        }
    }
    // The end of the connection completes a body that has no other end and makes any other
    // unfinished answer fail. With empty input the loop above does not run, and this is the only
    // call the reader gets.
    if (!ended())
        answer.close();
    outcome.state = answer.state() == HttpResponse::State::Done
                        ? QStringLiteral("done")
                        : QStringLiteral("failed: ") + answer.error();
    outcome.status = answer.status();
    outcome.reason = answer.reason();
    return outcome;
}

} // namespace

void TestHttpResponse::answers_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("body");

    const QString done = QStringLiteral("done");
    // Builds the same "failed: " prefix as read_in_pieces(); the two have to agree for a row to
    // match.
    const auto failed = [](const char* error) {
        return QStringLiteral("failed: ") + QString::fromUtf8(error);
    };
    const QString ok = QStringLiteral("OK");

    // Framings.
    QTest::newRow("Content-Length, and what follows the body is not read")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA") << done << 200 << ok
        << QByteArray("hello");
    // Sizes are hexadecimal: 5 bytes "hello", 1 byte ",", then A for the 10 digits, 16 bytes in
    // all. The extensions after ";" and the trailer field leave no trace in the body.
    QTest::newRow("chunked, with extensions and a trailer")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "5;name=value\r\nhello\r\n1 ; x\r\n,\r\nA\r\n0123456789\r\n"
                      "0\r\nX-Checksum: 1\r\n\r\nEXTRA")
        << done << 200 << ok << QByteArray("hello,0123456789");
    // Taking the length of 99 would make this answer end too early and fail. The capital in
    // "Chunked" also shows that the coding's name is matched in any letter case.
    QTest::newRow("chunked wins over Content-Length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: Chunked\r\n\r\n"
                      "2\r\nhi\r\n0\r\n\r\n")
        << done << 200 << ok << QByteArray("hi");
    // Nothing announces a length here, so the closing of the connection is a proper end and not an
    // error.
    QTest::newRow("up to the end of the connection")
        << QByteArray("HTTP/1.0 200 OK\r\n\r\nall of it") << done << 200 << ok
        << QByteArray("all of it");
    QTest::newRow("no body after 204") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << done
                                       << 204 << QStringLiteral("No Content") << QByteArray();
    QTest::newRow("Content-Length 0") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
                                      << done << 200 << ok << QByteArray();
    // Three statements of the same length, two of them in one field, count as one. Values that
    // differ are refused in a later row.
    QTest::newRow("equal Content-Length values")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nab")
        << done << 200 << ok << QByteArray("ab");

    // Heads.
    QTest::newRow("interim answers are skipped")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                      "HTTP/1.1 404 Not Found\r\nContent-Length: 1\r\n\r\nx")
        << done << 404 << QStringLiteral("Not Found") << QByteArray("x");
    QTest::newRow("line feeds alone end lines")
        << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nab") << done << 200 << ok
        << QByteArray("ab");
    // The line ends right after the number, without even a space. The status is still read and the
    // reason is empty.
    QTest::newRow("no reason phrase") << QByteArray("HTTP/1.1 503\r\nContent-Length: 0\r\n\r\n")
                                      << done << 503 << QString() << QByteArray();
    // The bytes C3 BC are one letter in UTF-8, so the reason is decoded as text and not byte by
    // byte.
    QTest::newRow("reason phrase in UTF-8")
        << QByteArray("HTTP/1.1 404 Nicht gefunden \xC3\xBC\r\nContent-Length: 0\r\n\r\n") << done
        << 404 << QStringLiteral("Nicht gefunden \u00FC") << QByteArray();
    // The line that begins with a space adds "3" to the empty value before it. Read by itself it
    // would be a field without a colon.
    QTest::newRow("a folded field continues the one before")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length:\r\n 3\r\n\r\nabc") << done << 200 << ok
        << QByteArray("abc");

    // Malformed answers.
    QTest::newRow("not HTTP") << QByteArray("<html>\r\n\r\n")
                              << failed("the answer does not begin with an HTTP/1 status line") << 0
                              << QString() << QByteArray();
    QTest::newRow("HTTP/2 status line")
        << QByteArray("HTTP/2 200\r\n\r\n")
        << failed("the answer does not begin with an HTTP/1 status line") << 0 << QString()
        << QByteArray();
    // The number 404 is readable, yet the status stays 0: a status line is taken whole or not at
    // all.
    QTest::newRow("control character in the reason phrase")
        << QByteArray("HTTP/1.1 404 Not\x1b[2J Found\r\n\r\n")
        << failed("the answer does not begin with an HTTP/1 status line") << 0 << QString()
        << QByteArray();
    // The status line was accepted before the field was refused, so status and reason are kept
    // along with the error.
    QTest::newRow("field without a colon")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length 5\r\n\r\nhello")
        << failed("the answer has a malformed header field") << 200 << ok << QByteArray();
    QTest::newRow("space before the colon")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\nhello")
        << failed("the answer has a malformed header field") << 200 << ok << QByteArray();
    // 70,000 letters exceed the 65,536 bytes allowed. The status stays 0 although its line came
    // first, as the head is not read before it is complete.
    QTest::newRow("head larger than 64 KiB")
        << QByteArray("HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(70000, 'a') + "\r\n\r\n")
        << failed("the answer's header is larger than 65536 bytes") << 0 << QString()
        << QByteArray();
    QTest::newRow("Content-Length values that differ")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc")
        << failed("the answer has an invalid Content-Length") << 200 << ok << QByteArray();
    QTest::newRow("negative Content-Length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n")
        << failed("the answer has an invalid Content-Length") << 200 << ok << QByteArray();
    // Twenty nines are about 10 to the 20th, more than any 64-bit integer holds, so this must be
    // caught and not wrap around to some smaller length.
    QTest::newRow("Content-Length beyond any file")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n")
        << failed("the answer has an invalid Content-Length") << 200 << ok << QByteArray();
    // Only "gzip" is named in the error, since chunked by itself can be read.
    QTest::newRow("compressed transfer coding")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n")
        << failed("the answer uses the transfer coding \"gzip\", which this program does not "
                  "read")
        << 200 << ok << QByteArray();
    QTest::newRow("chunk size not hexadecimal")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
        << failed("the answer has a malformed chunk size") << 200 << ok << QByteArray();
    // Sixteen f's fill 64 bits. As a signed number that would be -1, so the size has to be refused
    // before it is used.
    QTest::newRow("chunk size beyond any file")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "ffffffffffffffff\r\n")
        << failed("the answer has a malformed chunk size") << 200 << ok << QByteArray();
    // The two announced bytes are handed out, then "c" stands where the line end belongs. What was
    // already delivered is not taken back.
    QTest::newRow("chunk longer than its size")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n")
        << failed("a chunk of the answer is longer than its size") << 200 << ok << QByteArray("ab");

    // The connection ends early.
    QTest::newRow("nothing at all")
        << QByteArray() << failed("the connection closed before an answer arrived") << 0
        << QString() << QByteArray();
    // The status line is complete here, but the head is not, so the status is still 0.
    QTest::newRow("in the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le")
                                 << failed("the connection closed before the whole answer arrived")
                                 << 0 << QString() << QByteArray();
    // Four of ten bytes arrived. They remain in the body, but the state says that the answer is
    // not whole.
    QTest::newRow("in a Content-Length body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf")
        << failed("the connection closed before the whole answer arrived") << 200 << ok
        << QByteArray("half");
    // The chunk itself is complete. What is missing is the chunk of size 0, without which a
    // chunked answer has no end.
    QTest::newRow("before the last chunk")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nhalf\r\n")
        << failed("the connection closed before the whole answer arrived") << 200 << ok
        << QByteArray("half");
}

void TestHttpResponse::answers()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, state);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(QByteArray, body);
    const Outcome expected{state, status, reason, body};
    // The smallest size is 1 even for the row with empty input, since the size is also the step of
    // the loop and must be positive.
    for (const qsizetype piece_size :
         {std::max<qsizetype>(input.size(), 1), qsizetype(1), qsizetype(5)}) {
        const Outcome outcome = read_in_pieces(input, piece_size);
        QVERIFY2(outcome == expected,
                 qPrintable(QStringLiteral("read in pieces of %1 bytes: %2; expected %3")
                                .arg(piece_size)
                                .arg(outcome.description(), expected.description())));
    }
}

void TestHttpResponse::fields_are_found_by_any_letter_case()
{
    HttpResponse answer;
    const QByteArray input("HTTP/1.1 302 Found\r\nlocation: /next\r\nSet-Cookie: a\r\n"
                           "set-cookie: b\r\nContent-Length: 0\r\n\r\n");
    // With a length of 0 the answer ends with its head, so one call is enough to use all the input
    // and the state is final without close().
    QCOMPARE(answer.read(input).used, input.size());
    QCOMPARE(answer.state(), HttpResponse::State::Done);
    QCOMPARE(answer.field("Location"), std::optional(QByteArray("/next")));
    // Fields of the same name are joined by a comma in the order they came, although they were
    // sent in different letter case.
    QCOMPARE(answer.field("SET-COOKIE"), std::optional(QByteArray("a, b")));
    // A field that was not sent gives no value, which a caller can tell from one sent empty.
    QCOMPARE(answer.field("Retry-After"), std::nullopt);
}

// Needs no display, as nothing here touches the GUI.
QTEST_GUILESS_MAIN(TestHttpResponse)
#include "tst_http_response.moc"
