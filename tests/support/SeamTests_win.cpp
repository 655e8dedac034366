#include "SeamTests.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace seam_tests {

namespace {

struct Table {
    const char* seam;
    std::vector<Row> rows;
};

std::vector<Table>& tables()
{
    static std::vector<Table> all;
    return all;
}

std::map<std::string, Child>& children()
{
    static std::map<std::string, Child> all;
    return all;
}

// Wine's ntdll alone exports this.
bool under_wine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

const char* what_wine_lacks(Needs needs)
{
    switch (needs) {
    case Needs::nothing:
        return nullptr;
    case Needs::symbolic_links:
        return "Wine's CreateSymbolicLinkW reports success and creates nothing";
    case Needs::junctions:
        return "Wine sets no junctions (FSCTL_SET_REPARSE_POINT fails with error 50)";
    case Needs::posix_rename:
        return "Wine has no FileRenameInfoEx: the classic rename runs, which a copy held open "
               "refuses (error 5)";
    case Needs::console:
        return "a new console under Wine has no screen to read back and passes on no Ctrl+C";
    }
    return "unknown need";
}

std::wstring environment(const wchar_t* name)
{
    std::wstring value(32768, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

constexpr const wchar_t* child_variable = L"VANTORIX_SEAM_CHILD";
constexpr const wchar_t* argument_variable = L"VANTORIX_SEAM_ARGUMENT";
constexpr const wchar_t* ready_variable = L"VANTORIX_SEAM_READY";

std::wstring widened(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

void remove_folder(const fs::path& folder)
{
    std::error_code error;
    // Read-only files would refuse to go.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const DWORD attributes = GetFileAttributesW(it->path().c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(it->path().c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    fs::remove_all(folder, error);
}

} // namespace

int add_table(const char* seam, std::vector<Row> rows)
{
    tables().push_back({seam, std::move(rows)});
    return static_cast<int>(tables().size());
}

int add_child(const char* name, Child child)
{
    children()[name] = child;
    return static_cast<int>(children().size());
}

void check(bool condition, const std::string& what)
{
    if (!condition)
        throw Failure(what);
}

TemporaryFolder::TemporaryFolder()
{
    static unsigned made = 0;
    wchar_t temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    check(length > 0 && length <= MAX_PATH, "no temporary folder");
    folder = fs::path(temporary) /
             (L"vantorix seams Zo\u00EB " + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++made));
    remove_folder(folder);
    fs::create_directories(folder);
}

TemporaryFolder::~TemporaryFolder()
{
    remove_folder(folder);
}

std::optional<std::string> read_file(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(static_cast<bool>(out.flush()), "could not write " + utf8(file.native()));
}

std::vector<std::wstring> entries(const fs::path& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

fs::path own_program()
{
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

ChildProcess::ChildProcess(const char* child, const std::wstring& argument)
    : ChildProcess(child, argument, Options{})
{
}

ChildProcess::ChildProcess(const char* child, const std::wstring& argument, const Options& options)
{
    static unsigned started = 0;
    const std::wstring ready_name = L"Local\\vantorix-seam-ready-" +
                                    std::to_wstring(GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(++started);
    ready = CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str());
    check(ready != nullptr, "could not make the child's event");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // No standard handles unless one is given: as a program started from
    // Explorer has them.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = options.output;
    if (options.hidden_window) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    SetEnvironmentVariableW(child_variable, widened(child).c_str());
    SetEnvironmentVariableW(argument_variable, argument.c_str());
    SetEnvironmentVariableW(ready_variable, ready_name.c_str());
    std::wstring command_line = L"\"" + own_program().native() + L"\"";
    PROCESS_INFORMATION info{};
    const BOOL created = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr,
                                        options.output ? TRUE : FALSE, options.creation_flags,
                                        nullptr, nullptr, &startup, &info);
    const DWORD error = GetLastError();
    SetEnvironmentVariableW(child_variable, nullptr);
    SetEnvironmentVariableW(argument_variable, nullptr);
    SetEnvironmentVariableW(ready_variable, nullptr);
    check(created != FALSE,
          "could not start the helper " + std::string(child) + ": error " + std::to_string(error));
    CloseHandle(info.hThread);
    process = info.hProcess;
}

ChildProcess::~ChildProcess()
{
    if (process) {
        if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
        }
        CloseHandle(process);
    }
    if (ready)
        CloseHandle(ready);
}

bool ChildProcess::wait_ready(std::uint32_t milliseconds)
{
    const HANDLE either[] = {ready, process};
    return WaitForMultipleObjects(2, either, FALSE, milliseconds) == WAIT_OBJECT_0;
}

std::optional<std::uint32_t> ChildProcess::wait(std::uint32_t milliseconds)
{
    if (WaitForSingleObject(process, milliseconds) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

void ChildProcess::kill()
{
    TerminateProcess(process, 9);
    WaitForSingleObject(process, 5000);
}

void signal_ready()
{
    const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, environment(ready_variable).c_str());
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
}

} // namespace seam_tests

namespace {

// Runs the rows whose "seam: row" contains `only` (all with none), each with a
// working directory of its own that must stay empty: a seam that wrote there
// would be writing relative to the process instead of where it was told.
int run_rows(const std::string& only)
{
    using namespace seam_tests;
    const bool wine = under_wine();
    std::printf("Windows seams%s\n", wine ? ", under Wine" : "");
    int passed = 0;
    int failed = 0;
    std::vector<std::string> skipped;
    const fs::path started_in = fs::current_path();
    for (const auto& table : tables()) {
        for (const Row& row : table.rows) {
            const std::string name = std::string(table.seam) + ": " + row.name;
            if (!only.empty() && name.find(only) == std::string::npos)
                continue;
            if (const char* lacking = wine ? what_wine_lacks(row.needs) : nullptr) {
                skipped.push_back(name + " (" + lacking + ")");
                continue;
            }
            std::string failure;
            try {
                TemporaryFolder working;
                fs::current_path(working.path());
                row.run();
                fs::current_path(working.path());
                const std::vector<std::wstring> left = entries(working.path());
                if (!left.empty())
                    failure = "left " + utf8(left.front()) + " in the working directory";
                fs::current_path(started_in);
            } catch (const std::exception& error) {
                failure = error.what();
                std::error_code ignored;
                fs::current_path(started_in, ignored);
            }
            if (failure.empty()) {
                ++passed;
                std::printf("PASS  %s\n", name.c_str());
            } else {
                ++failed;
                std::printf("FAIL  %s: %s\n", name.c_str(), failure.c_str());
            }
            std::fflush(stdout);
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    if (!skipped.empty()) {
        std::printf("%zu skipped:\n", skipped.size());
        for (const std::string& row : skipped)
            std::printf("SKIP  %s\n", row.c_str());
    }
    return failed == 0 && passed > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::wstring child = seam_tests::environment(seam_tests::child_variable);
    if (!child.empty()) {
        const std::wstring argument = seam_tests::environment(seam_tests::argument_variable);
        try {
            for (const auto& [name, run] : seam_tests::children())
                if (seam_tests::widened(name.c_str()) == child)
                    return run(argument);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 126;
        }
        return 127;
    }
    return run_rows(argc > 1 ? argv[1] : "");
}
