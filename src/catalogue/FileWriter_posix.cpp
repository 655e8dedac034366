#include "catalogue/FileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Removes the temporary files an earlier download of `name` left when the
// program or the computer stopped in its middle: regular files whose names are
// exactly this writer's, nothing else.
void remove_leftovers(int folder, const std::filesystem::path& name)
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
        if (!FileWriter::is_temporary_name_for(entry->d_name, name))
            continue;
        struct stat status;
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

} // namespace

struct FileWriter::State {
    int folder = -1;
    int file = -1;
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
    opened->name = name.native();
    opened->folder = open_retrying(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened->folder < 0)
        return last_error();
    state = std::move(opened);
    remove_leftovers(state->folder, name);

#ifdef O_TMPFILE
    // The unnamed file is named later through /proc, which a few containers lack.
    if (kind == Temporary::best && ::access("/proc/self/fd", X_OK) == 0) {
        state->file = open_retrying(state->folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (state->file >= 0)
            return {};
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
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = temporary_name_for(name).native();
        state->file = open_retrying(state->folder, temporary.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (state->file >= 0) {
            state->temporary_name = temporary;
            return {};
        }
        if (errno != EEXIST)
            break;
    }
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
    // A failing close can be the last word of a write the system deferred.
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
    if (state->file >= 0)
        ::close(state->file);
    if (!state->temporary_name.empty())
        ::unlinkat(state->folder, state->temporary_name.c_str(), 0);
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
