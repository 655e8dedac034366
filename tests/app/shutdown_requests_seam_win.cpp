// The console's requests to end the program, once it has attached itself to
// the console of the shell it was started from: Ctrl+C and Ctrl+Break are the
// shell's, and neither ends the program nor reaches its handler.
#include "app/ParentConsole.h"
#include "app/ShutdownRequests.h"

#include "SeamTests.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>

using namespace seam_tests;

namespace {

constexpr std::uint32_t ended_by_ctrl_c = 0xC000013A; // STATUS_CONTROL_C_EXIT
constexpr int heard_a_request = 3;

std::atomic<bool> heard{false};

// The program, started with no standard handles: with the listener, or, to
// show that the keys reach it at all, without.
int program(const std::wstring& mode)
{
    use_parent_console();
    // As a program started from a shell has it, whatever this runner inherited.
    SetConsoleCtrlHandler(nullptr, FALSE);
    if (mode == L"listening")
        listen_for_shutdown_requests([] { heard = true; });
    signal_ready();
    Sleep(3000);
    return heard ? heard_a_request : 0;
}
[[maybe_unused]] const int program_child = add_child("program", program);

BOOL WINAPI keep_the_host(DWORD)
{
    return TRUE;
}

// A console of its own, where the program runs and both keys are pressed.
int keys_host(const std::wstring& mode)
{
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(keep_the_host, TRUE);
    ChildProcess::Options options;
    options.creation_flags = DETACHED_PROCESS;
    ChildProcess running("program", mode, options);
    if (!running.wait_ready(20000))
        return 90;
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0);
    const std::optional<std::uint32_t> code = running.wait(20000);
    return code ? static_cast<int>(*code) : 91;
}
[[maybe_unused]] const int keys_host_child = add_child("keys host", keys_host);

std::optional<std::uint32_t> press_keys(const wchar_t* mode)
{
    ChildProcess::Options options;
    options.creation_flags = CREATE_NEW_CONSOLE;
    options.hidden_window = true;
    ChildProcess host("keys host", mode, options);
    return host.wait(40000);
}

std::string described(const std::optional<std::uint32_t>& code)
{
    if (!code)
        return "did not end";
    if (*code == ended_by_ctrl_c)
        return "was ended by Ctrl+C";
    if (*code == heard_a_request)
        return "heard a request to end";
    return "ended with " + std::to_string(*code);
}

void keys_stay_the_shells()
{
    const std::optional<std::uint32_t> unheard = press_keys(L"not listening");
    check(unheard == std::optional<std::uint32_t>(ended_by_ctrl_c),
          "without the listener the program " + described(unheard) + ": the keys did not reach it");
    const std::optional<std::uint32_t> listening = press_keys(L"listening");
    check(listening == std::optional<std::uint32_t>(0),
          "with the listener the program " + described(listening));
}

[[maybe_unused]] const int shutdown_requests_table =
    add_table("end requests", {
                                  {"Ctrl+C and Ctrl+Break not the program's once attached",
                                   Needs::console, keys_stay_the_shells},
                              });

} // namespace
