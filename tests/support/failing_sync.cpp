// A disk that fails to keep what was written, loaded into a test with
// LD_PRELOAD (Linux). While FAILING_SYNC is "fsync" or "close", that call fails
// with EIO for files open for writing in the folder FAILING_SYNC_FOLDER, as a
// failing disk, a full quota or a network file system reports it; close()
// still closes the descriptor, as the system's does. While it is "O_TMPFILE",
// an unnamed file in that folder is refused with EOPNOTSUPP, as vfat and exFAT
// and some network and FUSE mounts refuse it. While BEFORE_RENAME holds a shell
// command, the first renameat() out of that folder runs it first and waits for
// it: another program that starts in the folder at that very moment. Every
// other call goes to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Whether `path`, from the folder `at` where it is relative, is the folder
// FAILING_SYNC_FOLDER itself.
bool is_the_folder(int at, const char* path)
{
    const char* folder = std::getenv("FAILING_SYNC_FOLDER");
    if (!folder)
        return false;
    std::string where = path;
    if (path[0] != '/') {
        char from[PATH_MAX];
        if (at == AT_FDCWD) {
            if (!::getcwd(from, sizeof from))
                return false;
        } else {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", at);
            const ssize_t length = ::readlink(link, from, sizeof from - 1);
            if (length <= 0)
                return false;
            from[length] = '\0';
        }
        where = std::string(from) + '/' + path;
    }
    char resolved[PATH_MAX];
    char resolved_folder[PATH_MAX];
    return ::realpath(where.c_str(), resolved) && ::realpath(folder, resolved_folder) &&
           std::strcmp(resolved, resolved_folder) == 0;
}

// Whether an unnamed file at `path` from the folder `at` is refused.
bool unnamed_file_refused(int at, const char* path, int flags)
{
#ifdef O_TMPFILE
    const char* failing = std::getenv("FAILING_SYNC");
    return (flags & O_TMPFILE) == O_TMPFILE && failing && std::strcmp(failing, "O_TMPFILE") == 0 &&
           is_the_folder(at, path);
#else
    (void)at;
    (void)path;
    (void)flags;
    return false;
#endif
}

// The mode argument, given with O_CREAT and O_TMPFILE alone.
mode_t mode_of(int flags, va_list arguments)
{
    bool has_mode = (flags & O_CREAT) != 0;
#ifdef O_TMPFILE
    has_mode = has_mode || (flags & O_TMPFILE) == O_TMPFILE;
#endif
    return has_mode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// openat() and openat64() alike: the C library's own call named `name`, unless
// an unnamed file is refused here.
int open_unless_refused(const char* name, int at, const char* path, int flags, mode_t mode)
{
    if (unnamed_file_refused(at, path, flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real<int (*)(int, const char*, int, ...)>(name)(at, path, flags, mode);
}

} // namespace

extern "C" int openat(int at, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return open_unless_refused("openat", at, path, flags, mode);
}

extern "C" int openat64(int at, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return open_unless_refused("openat64", at, path, flags, mode);
}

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

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to)
{
    if (const char* command = std::getenv("BEFORE_RENAME");
        command && is_the_folder(from_folder, ".")) {
        // Once, and not in the command's own renames.
        const std::string once = command;
        ::unsetenv("BEFORE_RENAME");
        if (std::system(once.c_str()) != 0)
            std::fprintf(stderr, "failing_sync: \"%s\" failed\n", once.c_str());
    }
    static const auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    return next(from_folder, from, to_folder, to);
}
