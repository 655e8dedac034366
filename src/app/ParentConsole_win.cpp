#include "app/ParentConsole.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

UINT code_page_before = 0;

// The console goes on serving the terminal after the program has ended.
void restore_code_page()
{
    SetConsoleOutputCP(code_page_before);
}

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
    if (_wfreopen_s(&stream, L"CONOUT$", L"w", stdout) != 0)
        return;
    // Our lines are UTF-8, so names outside ASCII read right.
    code_page_before = GetConsoleOutputCP();
    if (code_page_before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(restore_code_page);
}
