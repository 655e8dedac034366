#pragma once

#include <QStringList>
#include <QtGlobal>

#include <cstdio>

// Sends this process's standard output into a file for as long as it lives, so
// that a test can read back the diagnostic lines the program printed. Qt's own
// messages are moved to standard error meanwhile, so they never mix in.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Every line printed since the capture began (or since the last clear()).
    QStringList lines();
    void clear();

private:
    std::FILE* file;
    long long start = 0; // where the lines of lines() begin, moved on by clear()
    int saved_stdout;
    QtMessageHandler saved_handler;
};
