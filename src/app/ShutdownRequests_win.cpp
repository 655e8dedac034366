#include "app/ShutdownRequests.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

std::function<void()> request_handler;
// Set once the program's clean-up is over.
HANDLE cleaned_up = nullptr;

BOOL WINAPI on_console_event(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // The console is the shell's the program was started from, and the
        // user keeps typing there: these keys are for the command they run
        // next, as a background job ignores a terminal's interrupt. Handled,
        // so that Windows does not end the program for them.
        return TRUE;
    default:
        if (request_handler)
            request_handler();
        // The console's close, log-off and shut-down: Windows ends the process
        // as soon as this returns (and after about five seconds in any case),
        // so the clean-up must be over by then.
        if (cleaned_up)
            WaitForSingleObject(cleaned_up, 4000);
        return TRUE;
    }
}

} // namespace

void listen_for_shutdown_requests(std::function<void()> on_request)
{
    request_handler = std::move(on_request);
    cleaned_up = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void shutdown_requests_done()
{
    if (cleaned_up)
        SetEvent(cleaned_up);
}

int shutdown_signal()
{
    return 0;
}
