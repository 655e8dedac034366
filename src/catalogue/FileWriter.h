#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

// A downloaded file, written whole or not at all. The bytes go into a temporary
// file in the destination folder; commit() checks that every byte received was
// written and reached the disk, then renames the file over the name through the
// folder, so that whatever stood there (an earlier copy, a link, a dangling
// link) is replaced and nothing is ever written where a link points. Until
// then, and after any failure, an earlier file at the name stays as it was.
// Failures carry the system's own error (errno, GetLastError).
//
// Qt's QSaveFile (6.4) cannot promise this: measured, it committed a cut-off
// file after its final flush failed, reported a short write as "Unknown
// error", and wrote through a link at the name.
//
// The temporary file: on Linux an unnamed one (O_TMPFILE), named only to be
// renamed; on Windows one marked delete-on-close until just before its rename;
// on macOS, and on Linux file systems without O_TMPFILE, a hidden file named
// ".<name>.vantorix-part-XXXXXX". A crash can leave such a file behind: the
// next download into the folder, of any name, removes it. Another program
// writing into the same folder keeps its own: on Linux and macOS a writer
// holds a lock on its file for its life, and only a file whose lock can be
// taken is removed; on Windows a file being written cannot be deleted.
class FileWriter {
public:
    enum class Temporary {
        // The system's best kind, as above.
        best,
        // Always the named kind, which the tests use to reach the macOS path
        // on Linux.
        named,
    };

    FileWriter();
    // Discards a file that was not committed.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Starts a file that will be `name` in `folder`. On Windows `folder` must be
    // an absolute path.
    std::error_code open(const std::filesystem::path& folder, const std::filesystem::path& name,
                         Temporary kind = Temporary::best);
    // Writes all of `data`, or fails.
    std::error_code write(const char* data, std::size_t size);
    // Puts the file in place once exactly `expected_size` bytes were written
    // and flushed to the disk.
    std::error_code commit(std::uint64_t expected_size);
    // Drops the file; the name keeps whatever it held.
    void discard();

    // Where the last commit put the file, found through the folder the writer
    // held rather than by path: a full path may be longer than the system takes,
    // and the folder may have been renamed or replaced during the download.
    struct Saved {
        // Whether the system could tell; when not, the path given to open() is all there is.
        bool known = false;
        // The file stood at its name in the folder the writer held.
        bool found = false;
        // That folder as the system knows it now: the path given to open() while
        // it still leads there, else where the folder went; empty if the system
        // cannot say.
        std::filesystem::path folder;
    };
    const Saved& saved() const { return committed; }

    // How long, in the system's own units (bytes of UTF-8 on Linux and macOS,
    // UTF-16 code units on Windows, as std::filesystem::path::native() counts
    // them), a name in `folder` may be, leaving room for its temporary name.
    // On Windows the whole path stays within 259 characters, since the shell and
    // the Stream Deck app receive it.
    static std::size_t room_for_name(const std::filesystem::path& folder);

    // A new temporary name for `name`: ".<name>.vantorix-part-" and six random
    // letters or digits.
    static std::filesystem::path temporary_name_for(const std::filesystem::path& name);
    // Whether `entry` is exactly such a name, for any name.
    static bool is_temporary_name(const std::filesystem::path& entry);

    // What the names add to a saved name: the leading dot, the marker and six
    // random characters.
    static constexpr std::size_t temporary_name_overhead = 1 + 15 + 6;

private:
    struct State;
    std::unique_ptr<State> state;
    Saved committed;
};

// The writer's own failures, beside the system's.
enum class FileWriterError {
    // Fewer (or more) bytes reached the file than were received.
    incomplete = 1,
    // open() was not called, or failed.
    not_open,
};
const std::error_category& file_writer_category();
std::error_code make_error_code(FileWriterError error);

template <> struct std::is_error_code_enum<FileWriterError> : std::true_type {
};
