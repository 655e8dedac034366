#include "app/shared/ConsoleOutput.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <io.h>

bool write_to_console(std::u16string_view text)
{
    // Standard output as the C runtime has it: the parent's console is
    // attached to the runtime's stdout, not to the process's standard handle.
    const intptr_t handle = _get_osfhandle(_fileno(stdout));
    if (handle == -1 || handle == -2)
        return false;
    const auto console = reinterpret_cast<HANDLE>(handle);
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode))
        return false;
    std::fflush(stdout);
    const auto* remaining = reinterpret_cast<const wchar_t*>(text.data());
    DWORD left = static_cast<DWORD>(text.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(console, remaining, left, &written, nullptr) || written == 0)
            break; // a line that cannot be written is lost, as on a closed pipe
        remaining += written;
        left -= written;
    }
    return true;
}
