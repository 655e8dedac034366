#include "support/StdoutCapture.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <unistd.h>

namespace {

void to_stderr(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

StdoutCapture::StdoutCapture()
    : file(std::tmpfile()), saved_stdout(-1), saved_handler(qInstallMessageHandler(to_stderr))
{
    std::fflush(stdout);
    saved_stdout = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(file), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    // A failing check logs to standard output too: pass on what was caught, so
    // the failure and the lines around it can be read.
    const QStringList caught = QTest::currentTestFailed() ? lines() : QStringList();
    std::fflush(stdout);
    ::dup2(saved_stdout, STDOUT_FILENO);
    for (const QString& line : caught)
        std::fprintf(stderr, "captured: %s\n", line.toLocal8Bit().constData());
    ::close(saved_stdout);
    std::fclose(file);
    qInstallMessageHandler(saved_handler);
}

QStringList StdoutCapture::lines()
{
    std::fflush(stdout);
    // Read through the descriptor, at explicit offsets: standard output shares
    // the file's position and must go on writing at its end.
    QByteArray text;
    char chunk[4096];
    for (ssize_t got; (got = ::pread(::fileno(file), chunk, sizeof chunk, text.size())) > 0;)
        text.append(chunk, got);
    QStringList result = QString::fromUtf8(text).split(u'\n');
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

void StdoutCapture::clear()
{
    std::fflush(stdout);
    if (::ftruncate(::fileno(file), 0) != 0 || ::lseek(::fileno(file), 0, SEEK_SET) != 0)
        qFatal("cannot clear the captured output");
}
