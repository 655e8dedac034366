// The shell hand-off on Windows: a program named by its path starts, and a
// file that is not there comes back as the system's own error.
#include "catalogue/ShellOpen.h"

#include "SeamTests.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace fs = std::filesystem;
using namespace seam_tests;

namespace {

int write_marker(const std::wstring& marker)
{
    write_file(marker, "started");
    return 0;
}
[[maybe_unused]] const int write_marker_child = add_child("write marker", write_marker);

// A copy of this runner, in a folder whose name has a space and a non-ASCII
// letter, started as the Stream Deck app's installer would be.
void starts_a_program_by_its_path()
{
    TemporaryFolder folder;
    const fs::path program = folder.path() / L"Stream Deck Zo\u00EB.exe";
    fs::copy_file(own_program(), program);
    const fs::path marker = folder.path() / L"started.txt";
    SetEnvironmentVariableW(L"VANTORIX_SEAM_CHILD", L"write marker");
    SetEnvironmentVariableW(L"VANTORIX_SEAM_ARGUMENT", marker.c_str());
    const std::error_code error = shell_open(program.native());
    SetEnvironmentVariableW(L"VANTORIX_SEAM_CHILD", nullptr);
    SetEnvironmentVariableW(L"VANTORIX_SEAM_ARGUMENT", nullptr);
    check(!error, "shell_open: " + error.message());
    for (int waited = 0; waited < 200 && read_file(marker) != std::optional<std::string>("started");
         ++waited)
        Sleep(100);
    check(read_file(marker) == std::optional<std::string>("started"),
          "the program did not start within 20 s");
    // Its copy is deleted with the folder once it has ended.
    for (int waited = 0; waited < 100 && !DeleteFileW(program.c_str()); ++waited)
        Sleep(100);
}

void reports_a_missing_file()
{
    TemporaryFolder folder;
    const fs::path missing = folder.path() / L"Gone.streamDeckProfile";
    const std::error_code error = shell_open(missing.native());
    check(error == std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()),
          "shell_open of a missing file: " +
              (error ? error.message() + " (" + std::to_string(error.value()) + ")"
                     : std::string("no error")));
}

[[maybe_unused]] const int shell_open_table =
    add_table("shell hand-off",
              {
                  {"a program started by its path", Needs::nothing, starts_a_program_by_its_path},
                  {"a missing file's own error", Needs::nothing, reports_a_missing_file},
              });

} // namespace
