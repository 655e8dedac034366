#include "catalogue/FileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace {

std::error_code last_error()
{
    return {errno, std::generic_category()};
}

int open_retrying(int folder, const char* name, int flags, mode_t mode = 0)
{
    int descriptor;
    do
        descriptor = ::openat(folder, name, flags, mode);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// The data on the disk itself: on macOS fsync() leaves it in the drive's cache,
// F_FULLFSYNC does not (where the file system offers it).
int flush_to_disk(int descriptor)
{
#ifdef F_FULLFSYNC
    if (::fcntl(descriptor, F_FULLFSYNC) == 0)
        return 0;
#endif
    return ::fsync(descriptor);
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A writer holds an exclusive lock on its file for as long as it writes it,
// so that no other program's clean-up takes it for a leftover. A file system
// without locks leaves it unlocked: the download goes on all the same. Whether
// some other program holds the lock already: then the file is not this
// writer's to keep.
bool locked_by_another(int file)
{
    int result;
    do
        result = ::flock(file, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result != 0 && errno == EWOULDBLOCK;
}

// Removes the temporary files that downloads into this folder left when the
// program or the computer stopped in their middle, whatever name they were
// for: regular files whose names are exactly a writer's, and only those whose
// lock can be taken, so that no running program's file goes. A file whose lock
// cannot be taken for any reason (in use, or a file system without locks)
// stays.
void remove_leftovers(int folder)
{
    const int listing = ::dup(folder);
    if (listing < 0)
        return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!FileWriter::is_temporary_name(entry->d_name))
            continue;
        const int leftover =
            open_retrying(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (leftover < 0)
            continue;
        struct stat opened;
        struct stat named;
        if (::fstat(leftover, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(leftover, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            same_file(opened, named))
            ::unlinkat(folder, entry->d_name, 0);
        ::close(leftover);
    }
    ::closedir(entries);
}

// Creates a named temporary file for `name` and locks it. Between the two, a
// clean-up in another program may have taken the new file for a leftover: it
// counts only if the name still leads to it.
int create_temporary_file(int folder, const std::filesystem::path& name, std::string& created)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = FileWriter::temporary_name_for(name).native();
        const int file = open_retrying(folder, temporary.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat opened;
        struct stat named;
        if (!locked_by_another(file) && ::fstat(file, &opened) == 0 &&
            ::fstatat(folder, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            same_file(opened, named)) {
            created = temporary;
            return file;
        }
        ::close(file);
    }
    errno = EEXIST;
    return -1;
}

// The folder open as `folder` as the system knows it now; empty if it cannot say.
std::filesystem::path current_path_of(int folder)
{
#ifdef F_GETPATH
    char found[PATH_MAX];
    if (::fcntl(folder, F_GETPATH, found) == 0)
        return found;
    return {};
#else
    const std::string self = "/proc/self/fd/" + std::to_string(folder);
    std::string found(PATH_MAX, '\0');
    const ssize_t length = ::readlink(self.c_str(), found.data(), found.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= found.size())
        return {};
    found.resize(static_cast<std::size_t>(length));
    // Linux's mark of a folder no longer in the tree.
    if (found.front() != '/' || found.ends_with(" (deleted)"))
        return {};
    return found;
#endif
}

FileWriter::Saved where_saved(int folder, const std::filesystem::path& given,
                              const std::string& name)
{
    FileWriter::Saved saved;
    saved.known = true;
    struct stat entry {};
    saved.found = ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    struct stat held {};
    struct stat at_given {};
    if (::fstat(folder, &held) != 0)
        return FileWriter::Saved{};
    if (::stat(given.c_str(), &at_given) == 0) {
        if (at_given.st_dev == held.st_dev && at_given.st_ino == held.st_ino) {
            saved.folder = given;
            return saved;
        }
    } else if (errno != ENOENT && errno != ENOTDIR) {
        // Nothing tells the folder moved.
        saved.folder = given;
        return saved;
    }
    saved.folder = current_path_of(folder);
    return saved;
}

} // namespace

struct FileWriter::State {
    int folder = -1;
    std::filesystem::path folder_path;
    int file = -1;
    // The file's lock after its descriptor closed, until its rename.
    int lock_holder = -1;
    std::string name;
    // Empty while the file has no name of its own (O_TMPFILE).
    std::string temporary_name;
    std::uint64_t written = 0;
};

FileWriter::FileWriter() = default;

FileWriter::~FileWriter()
{
    discard();
}

std::error_code FileWriter::open(const std::filesystem::path& folder,
                                 const std::filesystem::path& name, Temporary kind)
{
    discard();
    auto opened = std::make_unique<State>();
    committed = {};
    opened->name = name.native();
    opened->folder_path = folder;
    opened->folder = open_retrying(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened->folder < 0)
        return last_error();
    state = std::move(opened);
    remove_leftovers(state->folder);

#ifdef O_TMPFILE
    // The unnamed file is named later through /proc, which a few containers lack.
    if (kind == Temporary::best && ::access("/proc/self/fd", X_OK) == 0) {
        state->file = open_retrying(state->folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (state->file >= 0) {
            // Locked for the moment it has a temporary name, before its rename.
            ::flock(state->file, LOCK_EX | LOCK_NB);
            return {};
        }
        // A file system without unnamed files takes a named one; any other
        // refusal (no space, no right) would meet that one too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            const std::error_code error = last_error();
            discard();
            return error;
        }
    }
#else
    (void)kind;
#endif
    state->file = create_temporary_file(state->folder, name, state->temporary_name);
    if (state->file >= 0)
        return {};
    const std::error_code error = last_error();
    discard();
    return error;
}

std::error_code FileWriter::write(const char* data, std::size_t size)
{
    if (!state || state->file < 0)
        return FileWriterError::not_open;
    while (size > 0) {
        const ssize_t done = ::write(state->file, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return last_error();
        }
        // A regular file takes at least one byte or says why not; a zero here
        // would loop for ever.
        if (done == 0)
            return std::make_error_code(std::errc::no_space_on_device);
        data += done;
        size -= static_cast<std::size_t>(done);
        state->written += static_cast<std::uint64_t>(done);
    }
    return {};
}

std::error_code FileWriter::commit(std::uint64_t expected_size)
{
    if (!state || state->file < 0)
        return FileWriterError::not_open;
    const auto failed = [this](std::error_code error) {
        discard();
        return error;
    };
    if (state->written != expected_size)
        return failed(FileWriterError::incomplete);
    if (flush_to_disk(state->file) != 0)
        return failed(last_error());

    if (state->temporary_name.empty()) {
        // The unnamed file gets a name beside the final one, through /proc;
        // linkat() cannot put it at a name that is taken.
        const std::string self = "/proc/self/fd/" + std::to_string(state->file);
        std::error_code error;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string temporary = temporary_name_for(state->name).native();
            if (::linkat(AT_FDCWD, self.c_str(), state->folder, temporary.c_str(),
                         AT_SYMLINK_FOLLOW) == 0) {
                state->temporary_name = temporary;
                error.clear();
                break;
            }
            error = last_error();
            if (errno != EEXIST)
                break;
        }
        if (error)
            return failed(error);
    }
    // A failing close can be the last word of a write the system deferred. A
    // second descriptor keeps the file's lock until the rename: the lock is
    // the open file's, and goes with its last descriptor.
    state->lock_holder = ::fcntl(state->file, F_DUPFD_CLOEXEC, 0);
    const int file = state->file;
    state->file = -1;
    if (::close(file) != 0 && errno != EINTR)
        return failed(last_error());
    // The rename replaces the entry at the name, whatever it is, and never
    // follows a link there.
    if (::renameat(state->folder, state->temporary_name.c_str(), state->folder,
                   state->name.c_str()) != 0)
        return failed(last_error());
    state->temporary_name.clear();
    ::close(state->lock_holder);
    state->lock_holder = -1;
    committed = where_saved(state->folder, state->folder_path, state->name);
    // The rename itself on the disk; the file's data already is, and every
    // program sees the new file now, so a failure here changes nothing.
    ::fsync(state->folder);
    ::close(state->folder);
    state.reset();
    return {};
}

void FileWriter::discard()
{
    if (!state)
        return;
    // The name goes before the lock does, so that no clean-up finds the file unlocked.
    if (!state->temporary_name.empty())
        ::unlinkat(state->folder, state->temporary_name.c_str(), 0);
    if (state->file >= 0)
        ::close(state->file);
    if (state->lock_holder >= 0)
        ::close(state->lock_holder);
    if (state->folder >= 0)
        ::close(state->folder);
    state.reset();
}

std::size_t FileWriter::room_for_name(const std::filesystem::path& folder)
{
    errno = 0;
    long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // No limit, or none known: the common one.
    if (longest <= 0)
        longest = 255;
    const auto limit = static_cast<std::size_t>(longest);
    return limit > temporary_name_overhead ? limit - temporary_name_overhead : 0;
}
