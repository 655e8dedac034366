#include "catalogue/client/Answer.h"

#include <algorithm>

namespace {

// Four updates a second read as smooth progress; each costs a repaint that a
// download at disk speed would feel at ten.
constexpr qint64 progress_interval_ms = 250;

bool is_ascii_digits(const QByteArray& text)
{
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// A byte count as the program words its limits: "1 MiB", "2 GiB", "512 bytes".
QString describe_size(qint64 bytes)
{
    if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
        return QString::number(bytes >> 30) + QStringLiteral(" GiB");
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QString::number(bytes >> 20) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace

Answer::Answer(CURL* handle, qint64 largest_body) : easy(handle), size_limit(largest_body) {}

void Answer::start_again()
{
    stopped.reset();
    status_line.clear();
    announced_lengths.clear();
    invalid_length = false;
    chunked = false;
    transfer_codings.clear();
    framing_refusal.reset();
    codings.clear();
    location.clear();
    decoder.reset();
    body_started = false;
    redirect_skipped = false;
    received = 0;
    delivered = 0;
}

Outcome<> Answer::decoded_whole() const
{
    if (decoder && !decoder->finished())
        return Failure{QStringLiteral("the server's compressed file ends before its end")};
    return {};
}

// A download counts only as a whole file: the final answer "200 OK" (no other
// success status carries the whole file to a request without a range), a body
// that is not empty, and as many bytes on the wire as every Content-Length
// value of the final answer says. A chunked body's length headers mean nothing
// (RFC 9112, 6.3). curl alone cannot tell disagreeing lengths apart: it keeps
// one of them.
//
// An HTTP/1 body with neither a length nor chunks ends where the connection
// does, and curl with OpenSSL cannot tell a connection cut in the middle from
// one closed at the end: such a file is not known to be whole, unless it is a
// compressed stream that reached its own end. A gzip body of several members
// could be cut exactly between two of them, so it is not known either.
Outcome<> Answer::whole_file() const
{
    if (status_code() != 200)
        return not_the_whole_file();
    if (delivered == 0)
        return Failure{QStringLiteral("the server sent an empty file")};
    if (framing_refusal)
        return *framing_refusal;
    if (Outcome<> decoded = decoded_whole(); !decoded)
        return decoded;
    if (chunked)
        return {};
    if (invalid_length)
        return Failure{QStringLiteral("the server announced a length that is not a number")};
    for (const qint64 length : announced_lengths) {
        if (length != announced_lengths.first())
            return Failure{QStringLiteral("the server announced disagreeing lengths")};
    }
    if (!announced_lengths.isEmpty() && announced_lengths.first() != received)
        return Failure{QStringLiteral("the server announced %1 bytes and sent %2")
                           .arg(announced_lengths.first())
                           .arg(received)};
    if (announced_lengths.isEmpty() && (!decoder || decoder->streams_ended() > 1)) {
        long version = CURL_HTTP_VERSION_NONE;
        curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
        if (version == CURL_HTTP_VERSION_1_0 || version == CURL_HTTP_VERSION_1_1)
            return Failure{QStringLiteral("the server did not say where the file ends")};
    }
    return {};
}

long Answer::status_code() const
{
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

bool Answer::redirect_status() const
{
    const long code = status_code();
    return code >= 300 && code <= 399 && !location.isEmpty();
}

bool Answer::success_status() const
{
    const long code = status_code();
    return code >= 200 && code <= 299;
}

Failure Answer::not_the_whole_file() const
{
    return Failure{QStringLiteral("the server answered \"") + status_text() +
                   QStringLiteral("\", not the whole file")};
}

// "404 Not Found": the final status line without its protocol version.
QString Answer::status_text() const
{
    const qsizetype space = status_line.indexOf(' ');
    if (space < 0)
        return QStringLiteral("the server answered with status %1").arg(status_code());
    return server_text(QString::fromUtf8(status_line.mid(space + 1)));
}

Failure Answer::too_large() const
{
    return Failure{QStringLiteral("the answer is larger than ") + describe_size(size_limit)};
}

size_t Answer::on_header(char* data, size_t, size_t size, void* self)
{
    auto& answer = *static_cast<Answer*>(self);
    const QByteArray line(data, static_cast<qsizetype>(size));
    // Interim answers, a proxy's and redirects come first; the last is final,
    // and only its headers count.
    if (line.startsWith("HTTP/")) {
        answer.status_line = line.trimmed();
        answer.announced_lengths.clear();
        answer.invalid_length = false;
        answer.chunked = false;
        answer.transfer_codings.clear();
        answer.framing_refusal.reset();
        answer.codings.clear();
        answer.location.clear();
        return size;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return size;
    const QByteArray spelled = line.first(colon);
    const QByteArray name = spelled.trimmed().toLower();
    const QByteArray value = line.sliced(colon + 1).trimmed();
    if (name == "transfer-encoding") {
        answer.hear_transfer_coding(spelled, value);
        return size;
    }
    if (name == "content-length") {
        // Repeated headers and comma lists both count, value by value.
        for (const QByteArray& part : value.split(',')) {
            const QByteArray digits = part.trimmed();
            bool number = is_ascii_digits(digits);
            const qint64 length = number ? digits.toLongLong(&number) : 0;
            if (number)
                answer.announced_lengths.append(length);
            else
                answer.invalid_length = true;
        }
    } else if (name == "location" && answer.location.isEmpty()) {
        answer.location = value;
    } else if (name == "content-encoding") {
        for (const QByteArray& part : value.split(',')) {
            const QByteArray coding = part.trimmed().toLower();
            if (!coding.isEmpty() && coding != "identity")
                answer.codings.append(coding);
        }
    }
    return size;
}

// curl reads a body as chunked only from a header spelled exactly
// "Transfer-Encoding:" and only for the token "chunked"; any other spelling or
// coding it reads up to the end of the connection and takes a cut for the end.
// So only that one header is believed, and an answer with any other is refused
// before its body counts for anything.
void Answer::hear_transfer_coding(const QByteArray& spelled, const QByteArray& value)
{
    if (spelled.size() != qsizetype(sizeof("transfer-encoding") - 1)) {
        framing_refusal = Failure{QStringLiteral("the server sent a malformed Transfer-Encoding "
                                                 "header")};
        return;
    }
    for (const QByteArray& part : value.split(','))
        transfer_codings.append(part.trimmed().toLower());
    chunked = transfer_codings == QList<QByteArray>{"chunked"};
    if (!chunked)
        framing_refusal =
            Failure{QStringLiteral("the server sent the answer in a transfer coding "
                                   "this program does not read (") +
                    server_text(QString::fromLatin1(transfer_codings.join(", "))) + u')'};
}

std::optional<Failure> Answer::refusal_before_body()
{
    if (!success_status())
        return Failure{status_text()};
    if (framing_refusal)
        return framing_refusal;
    if (whole_file_wanted && status_code() != 200)
        return not_the_whole_file();
    if (!codings.isEmpty()) {
        // One coding that zlib reads; "x-gzip" is gzip's old name (RFC 9110, 8.4.1.3).
        const QByteArray& coding = codings.first();
        if (codings.size() > 1 || (coding != "gzip" && coding != "x-gzip" && coding != "deflate"))
            return Failure{QStringLiteral("the server sent the file in a coding this program "
                                          "does not read (") +
                           server_text(QString::fromLatin1(codings.join(", "))) + u')'};
        decoder = std::make_unique<ContentDecoder>(
            coding == "deflate" ? ContentDecoder::Coding::deflate : ContentDecoder::Coding::gzip);
        return std::nullopt;
    }
    // An announced size over the limit ends the transfer before anything is
    // kept. (curl's own size limit would also judge the redirects and error
    // answers whose bodies it never hands over.) A coded body's size says
    // nothing of what it decodes to: that is counted as it comes.
    curl_off_t announced = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > size_limit)
        return too_large();
    return std::nullopt;
}

// The limit holds for the decoded bytes, so that a small compressed answer
// cannot swell past it.
Outcome<> Answer::deliver(QByteArrayView piece)
{
    delivered += piece.size();
    if (delivered > size_limit)
        return too_large();
    if (body_sink)
        return body_sink(piece);
    return {};
}

size_t Answer::on_body(char* data, size_t, size_t size, void* self)
{
    auto& answer = *static_cast<Answer*>(self);
    // Nothing of a redirect's body counts, however large: the next hop's
    // answer is what is read.
    if (answer.redirect_status()) {
        answer.redirect_skipped = true;
        return 0;
    }
    if (!answer.body_started) {
        if (std::optional<Failure> refused = answer.refusal_before_body()) {
            answer.stopped = std::move(refused);
            return 0;
        }
        answer.body_started = true;
    }
    answer.received += static_cast<qint64>(size);
    const QByteArrayView piece(data, static_cast<qsizetype>(size));
    const Outcome<> taken =
        answer.decoder
            ? answer.decoder->feed(
                  piece, [&answer](QByteArrayView decoded) { return answer.deliver(decoded); })
            : answer.deliver(piece);
    if (!taken) {
        answer.stopped = Failure{taken.reason()};
        return 0;
    }
    return size;
}

int Answer::on_progress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto& answer = *static_cast<Answer*>(self);
    if (!answer.progress || !answer.body_started)
        return 0;
    const bool complete = total > 0 && now >= total;
    if (!complete && answer.since_progress.isValid() &&
        answer.since_progress.elapsed() < progress_interval_ms)
        return 0;
    answer.since_progress.start();
    answer.progress(TransferProgress{now, total});
    return 0;
}
