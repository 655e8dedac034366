#include "support/ThreadCount.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace ThreadCount {

int running()
{
    // Linux lists each thread of a process under /proc/self/task.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    if (!tasks.exists())
        return -1;
    return static_cast<int>(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

bool wait_until_at_most(int count, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    for (int now = running(); now > count; now = running()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace ThreadCount
