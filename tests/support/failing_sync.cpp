// A disk that fails to keep what was written, loaded into a test with
// LD_PRELOAD (Linux). While FAILING_SYNC is "fsync" or "close", that call fails
// with EIO for files open for writing in the folder FAILING_SYNC_FOLDER, as a
// failing disk, a full quota or a network file system reports it; close()
// still closes the descriptor, as the system's does. Every other call goes to
// the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool fails(const char* call, int descriptor)
{
    const char* failing = std::getenv("FAILING_SYNC");
    const char* folder = std::getenv("FAILING_SYNC_FOLDER");
    if (!failing || !folder || std::strcmp(failing, call) != 0)
        return false;
    const int flags = ::fcntl(descriptor, F_GETFL);
    struct stat status;
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(descriptor, &status) != 0 ||
        !S_ISREG(status.st_mode))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const std::size_t folder_length = std::strlen(folder);
    return std::strncmp(path, folder, folder_length) == 0 && path[folder_length] == '/';
}

template <typename Function> Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int descriptor)
{
    if (fails("fsync", descriptor)) {
        errno = EIO;
        return -1;
    }
    static const auto next = real<int (*)(int)>("fsync");
    return next(descriptor);
}

extern "C" int close(int descriptor)
{
    const bool failing = fails("close", descriptor);
    static const auto next = real<int (*)(int)>("close");
    const int result = next(descriptor);
    if (failing && result == 0) {
        errno = EIO;
        return -1;
    }
    return result;
}
