#pragma once

// A small runner for the Windows seams' own tests, in plain C++ without Qt, so
// that they build with mingw-w64 and run under Wine on every test run, and
// natively with MSVC in the Windows job. Each seam registers one table of
// rows; a row fails on the first unmet check. Rows that need what Wine lacks
// are reported as skipped there, with the reason, and never counted as passed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace seam_tests {

// What a row needs of the system beyond what Wine gives.
enum class Needs {
    nothing,
    // Symbolic links that exist once created.
    symbolic_links,
    // Junctions (mount-point reparse points).
    junctions,
    // Renames with POSIX semantics (FileRenameInfoEx).
    posix_rename,
    // A console window whose screen can be read back.
    console,
};

struct Row {
    const char* name;
    Needs needs;
    std::function<void()> run;
};

// Registers the rows of one seam; the value only lets a namespace-scope
// constant hold the registration.
int add_table(const char* seam, std::vector<Row> rows);

// A helper program the rows start: the runner itself, started again with the
// child's name and an argument, runs `child` and ends with what it returns.
using Child = int (*)(const std::wstring& argument);
int add_child(const char* name, Child child);

// Thrown by check(); the row fails with `what`.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
void check(bool condition, const std::string& what);

// A fresh folder under the system's temporary folder, with a space and a
// non-ASCII letter in its name, deleted with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};

// A whole file's bytes, or none when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& bytes);
// The names in `folder`, hidden ones included, sorted.
std::vector<std::wstring> entries(const std::filesystem::path& folder);
// UTF-8 of a UTF-16 text, for messages.
std::string utf8(const std::wstring& text);
// The runner's own executable.
std::filesystem::path own_program();

// One run of a helper program.
class ChildProcess {
public:
    struct Options {
        // CREATE_NEW_CONSOLE, DETACHED_PROCESS and the like.
        std::uint32_t creation_flags = 0;
        // A handle made the child's standard output, inherited; none: the
        // child gets no standard handles at all.
        void* output = nullptr;
        bool hidden_window = false;
    };
    ChildProcess(const char* child, const std::wstring& argument, const Options& options);
    ChildProcess(const char* child, const std::wstring& argument);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Whether the child called signal_ready() within `milliseconds`.
    bool wait_ready(std::uint32_t milliseconds);
    // The child's exit code, or none if it is still running after `milliseconds`.
    std::optional<std::uint32_t> wait(std::uint32_t milliseconds);
    void kill();

private:
    void* process = nullptr;
    void* ready = nullptr;
};
// Called by a child: its parent's wait_ready() returns.
void signal_ready();

} // namespace seam_tests
