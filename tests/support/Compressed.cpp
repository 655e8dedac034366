#include "support/Compressed.h"

#include <zlib.h>

QByteArray compressed(const QByteArray& data, Coding coding)
{
    z_stream stream{};
    // 15 bits of window; 16 more ask for gzip's header and trailer, a negative
    // window for neither header nor trailer.
    const int window = coding == Coding::gzip ? 15 + 16 : coding == Coding::deflate ? 15 : -15;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))),
                   '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

TestServer::Answer coded_answer(const QByteArray& body, const QString& coding,
                                TestServer::Mode mode)
{
    TestServer::Answer answer(200, body, mode);
    answer.headers.insert(QStringLiteral("Content-Encoding"), coding);
    return answer;
}
