#include "support/MountNamespace.h"

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

QString mount_small_file_system(const QString& folder, qint64 bytes, bool read_only)
{
    if (::geteuid() != 0)
        return QStringLiteral("a mount namespace of the test's own needs root");
    // Once for the process: mounts made from then on stay inside it.
    static const int unshared = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return errno;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return errno;
        return 0;
    }();
    if (unshared != 0)
        return QStringLiteral("no mount namespace: ") +
               QString::fromLocal8Bit(std::strerror(unshared));
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", read_only ? MS_RDONLY : 0,
                options.constData()) != 0)
        return QStringLiteral("no tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

void unmount_small_file_system(const QString& folder)
{
    ::umount2(folder.toLocal8Bit().constData(), MNT_DETACH);
}

#else

QString mount_small_file_system(const QString&, qint64, bool)
{
    return QStringLiteral("small file systems are mounted on Linux only");
}

void unmount_small_file_system(const QString&) {}

#endif
