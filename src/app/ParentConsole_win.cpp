#include "app/ParentConsole.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>

namespace {

bool output_goes_somewhere()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return output != nullptr && output != INVALID_HANDLE_VALUE &&
           GetFileType(output) != FILE_TYPE_UNKNOWN;
}

} // namespace

void use_parent_console()
{
    // Redirected to a file or a pipe: the lines go there as they are.
    if (output_goes_somewhere())
        return;
    // Started from Explorer or a shortcut there is no parent console, and the
    // program keeps to its window.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    std::FILE* stream = nullptr;
    // The console's code page stays as the user's shell has it: the lines
    // reach it in UTF-16 (write_to_console()). Read access too, which
    // GetConsoleMode needs to see a console there: opened for writing alone,
    // the lines would go out as UTF-8 bytes in the console's code page.
    _wfreopen_s(&stream, L"CONOUT$", L"r+", stdout);
}
