#include "support/StdoutCapture.h"

#include <QByteArray>
#include <QString>
#include <QTest>

// The C runtime calls below have other names on Windows.
#ifdef _WIN32
#include <io.h>

namespace {
namespace crt {
std::FILE* temporary_file()
{
#ifdef _MSC_VER
    // MSVC's warnings ask for the checked form, which mingw-w64 lacks.
    std::FILE* file = nullptr;
    return tmpfile_s(&file) == 0 ? file : nullptr;
#else
    return std::tmpfile();
#endif
}
int descriptor(std::FILE* file)
{
    return _fileno(file);
}
int duplicate(int descriptor)
{
    return _dup(descriptor);
}
int duplicate_onto(int descriptor, int onto)
{
    return _dup2(descriptor, onto);
}
int close(int descriptor)
{
    return _close(descriptor);
}
long long seek(int descriptor, long long offset, int origin)
{
    return _lseeki64(descriptor, offset, origin);
}
long long read(int descriptor, char* buffer, unsigned size)
{
    return _read(descriptor, buffer, size);
}
} // namespace crt
} // namespace
#else
#include <unistd.h>

namespace {
namespace crt {
std::FILE* temporary_file()
{
    return std::tmpfile();
}
int descriptor(std::FILE* file)
{
    return ::fileno(file);
}
int duplicate(int descriptor)
{
    return ::dup(descriptor);
}
int duplicate_onto(int descriptor, int onto)
{
    return ::dup2(descriptor, onto);
}
int close(int descriptor)
{
    return ::close(descriptor);
}
long long seek(int descriptor, long long offset, int origin)
{
    return ::lseek(descriptor, offset, origin);
}
long long read(int descriptor, char* buffer, unsigned size)
{
    return ::read(descriptor, buffer, size);
}
} // namespace crt
} // namespace
#endif

namespace {

void to_stderr(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

StdoutCapture::StdoutCapture()
    : file(crt::temporary_file()), saved_stdout(-1),
      saved_handler(qInstallMessageHandler(to_stderr))
{
    if (!file)
        qFatal("cannot make a file to capture standard output in");
    std::fflush(stdout);
    saved_stdout = crt::duplicate(crt::descriptor(stdout));
    crt::duplicate_onto(crt::descriptor(file), crt::descriptor(stdout));
}

StdoutCapture::~StdoutCapture()
{
    // A failing check logs to standard output too: pass on what was caught, so
    // the failure and the lines around it can be read.
    const QStringList caught = QTest::currentTestFailed() ? lines() : QStringList();
    std::fflush(stdout);
    crt::duplicate_onto(saved_stdout, crt::descriptor(stdout));
    for (const QString& line : caught)
        std::fprintf(stderr, "captured: %s\n", line.toLocal8Bit().constData());
    crt::close(saved_stdout);
    std::fclose(file);
    qInstallMessageHandler(saved_handler);
}

QStringList StdoutCapture::lines()
{
    std::fflush(stdout);
    // Standard output shares the file's position: reading up to the end leaves
    // it there, where the next line must go.
    const int descriptor = crt::descriptor(file);
    QByteArray text;
    if (crt::seek(descriptor, start, SEEK_SET) == start) {
        char chunk[4096];
        for (long long got; (got = crt::read(descriptor, chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<qsizetype>(got));
    }
    QStringList result = QString::fromUtf8(text).split(u'\n');
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    // Where standard output writes text, each line ends in "\r\n".
    for (QString& line : result)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return result;
}

void StdoutCapture::clear()
{
    std::fflush(stdout);
    start = crt::seek(crt::descriptor(file), 0, SEEK_END);
}
