// The program's lines on Windows, started from a shell: as UTF-8 bytes into a
// pipe, and as the line's own characters into the shell's console, whatever its
// code page, once the program has attached itself to that console.
#include "app/ParentConsole.h"
#include "app/shared/ConsoleOutput.h"

#include "SeamTests.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>

using namespace seam_tests;

namespace {

const std::u16string line = u"Downloads: C:\\Users\\Zo\u00EB\\Downloads\n";
const std::string line_in_utf8 = "Downloads: C:\\Users\\Zo\xC3\xAB\\Downloads\n";
// Standard output is in text mode, as in any Windows program: lines end in CR LF.
const std::string line_in_a_file = "Downloads: C:\\Users\\Zo\xC3\xAB\\Downloads\r\n";

// As the program prints a diagnostic line.
int print_line(const std::wstring&)
{
    use_parent_console();
    if (!write_to_console(line)) {
        std::fwrite(line_in_utf8.data(), 1, line_in_utf8.size(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
[[maybe_unused]] const int print_line_child = add_child("print line", print_line);

void pipe_gets_utf8()
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    check(CreatePipe(&reading, &writing, &inherited, 0) != FALSE, "no pipe");
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    std::string received;
    std::optional<std::uint32_t> code;
    {
        ChildProcess::Options options;
        options.output = writing;
        ChildProcess printer("print line", L"", options);
        CloseHandle(writing);
        char buffer[256];
        DWORD read = 0;
        while (ReadFile(reading, buffer, sizeof buffer, &read, nullptr) && read > 0)
            received.append(buffer, read);
        code = printer.wait(20000);
    }
    CloseHandle(reading);
    check(code == std::optional<std::uint32_t>(0), "the printer did not end well");
    check(received == line_in_a_file, "the pipe got \"" + received + "\"");
}

// A console of its own, in code page 437, where the UTF-8 bytes of "ë" show as
// two other letters: the printer, started with no standard handles as Explorer
// starts a windowed program, attaches to it and prints; the screen is read back
// into `result`.
int console_host(const std::wstring& result)
{
    SetConsoleOutputCP(437);
    ChildProcess::Options options;
    options.creation_flags = DETACHED_PROCESS;
    ChildProcess printer("print line", L"", options);
    const std::optional<std::uint32_t> code = printer.wait(20000);
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info))
        return 90;
    const DWORD width = static_cast<DWORD>(info.dwSize.X);
    const DWORD rows = static_cast<DWORD>(info.dwCursorPosition.Y) + 1;
    std::wstring characters(width * rows, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, characters.data(), width * rows, COORD{0, 0}, &read);
    CloseHandle(screen);
    std::wstring text;
    for (DWORD row = 0; row < rows; ++row) {
        std::wstring shown = characters.substr(row * width, width);
        shown.erase(shown.find_last_not_of(L' ') + 1);
        text += shown + L"\n";
    }
    write_file(result, utf8(text));
    return code ? static_cast<int>(*code) : 91;
}
[[maybe_unused]] const int console_host_child = add_child("console host", console_host);

void console_gets_the_characters()
{
    TemporaryFolder folder;
    const std::filesystem::path result = folder.path() / L"screen.txt";
    ChildProcess::Options options;
    options.creation_flags = CREATE_NEW_CONSOLE;
    options.hidden_window = true;
    ChildProcess host("console host", result.native(), options);
    const std::optional<std::uint32_t> code = host.wait(30000);
    check(code == std::optional<std::uint32_t>(0),
          "the console's host ended with " +
              (code ? std::to_string(*code) : std::string("nothing")));
    const std::optional<std::string> screen = read_file(result);
    check(screen.has_value(), "the console's screen was not read");
    check(screen->find(line_in_utf8.substr(0, line_in_utf8.size() - 1)) != std::string::npos,
          "the console shows \"" + *screen + "\"");
}

[[maybe_unused]] const int console_table = add_table(
    "console",
    {
        {"a pipe gets UTF-8", Needs::nothing, pipe_gets_utf8},
        {"a console gets the line's own characters", Needs::console, console_gets_the_characters},
    });

} // namespace
