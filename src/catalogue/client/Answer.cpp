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

QString server_text(QString text)
{
    constexpr qsizetype longest = 200;
    if (text.size() <= longest)
        return text;
    text.truncate(longest);
    if (text.back().isHighSurrogate())
        text.chop(1);
    return text + u'\u2026';
}

Answer::Answer(CURL* handle, qint64 largest_body) : easy(handle), size_limit(largest_body) {}

void Answer::start_again()
{
    stopped.reset();
    status_line.clear();
    announced_lengths.clear();
    invalid_length = false;
    chunked = false;
    body_started = false;
    received = 0;
}

// A download counts only as a whole file: the final answer "200 OK" (no other
// success status carries the whole file to a request without a range), a body
// that is not empty, and as many bytes as every Content-Length value of the
// final answer says. A chunked body's length headers mean nothing (RFC 9112,
// 6.3). curl alone cannot tell disagreeing lengths apart: it keeps one of them.
Outcome<> Answer::whole_file() const
{
    if (status_code() != 200)
        return not_the_whole_file();
    if (received == 0)
        return Failure{QStringLiteral("the server sent an empty file")};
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
    return {};
}

long Answer::status_code() const
{
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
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
        return size;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return size;
    const QByteArray name = line.first(colon).trimmed().toLower();
    const QByteArray value = line.sliced(colon + 1).trimmed();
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
    } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
        answer.chunked = true;
    }
    return size;
}

size_t Answer::on_body(char* data, size_t, size_t size, void* self)
{
    auto& answer = *static_cast<Answer*>(self);
    if (!answer.body_started) {
        if (!answer.success_status()) {
            answer.stopped = Failure{answer.status_text()};
            return 0;
        }
        if (answer.whole_file_wanted && answer.status_code() != 200) {
            answer.stopped = answer.not_the_whole_file();
            return 0;
        }
        // An announced size over the limit ends the transfer before anything is
        // kept. (curl's own size limit would also judge the redirects and error
        // answers whose bodies it never hands over.)
        curl_off_t announced = -1;
        curl_easy_getinfo(answer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > answer.size_limit) {
            answer.stopped = answer.too_large();
            return 0;
        }
        answer.body_started = true;
    }
    answer.received += static_cast<qint64>(size);
    // A body that keeps coming past the limit is stopped here.
    if (answer.received > answer.size_limit) {
        answer.stopped = answer.too_large();
        return 0;
    }
    if (answer.body_sink) {
        const Outcome<> taken =
            answer.body_sink(QByteArrayView(data, static_cast<qsizetype>(size)));
        if (!taken) {
            answer.stopped = Failure{taken.reason()};
            return 0;
        }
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
