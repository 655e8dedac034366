#include "catalogue/ShellOpen.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Need what windows.h declares.
#include <objbase.h>
#include <shellapi.h>

std::error_code shell_open(const std::wstring& target)
{
    // Shell extensions that handle the open may be COM objects, which want COM
    // on the calling thread; the GUI thread has it already, and then this only
    // counts up and down.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    // No dialogs of the shell's own (such as "How do you want to open this
    // file?"): a failure comes back to us as an error code. NOASYNC: the
    // request is handed over before the call returns.
    request.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    // No verb: the file type's default one, as a double-click in Explorer
    // uses; a type need not have "open" as its default, or at all.
    request.lpVerb = nullptr;
    request.lpFile = target.c_str();
    request.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&request) != FALSE;
    const DWORD error = opened ? ERROR_SUCCESS : GetLastError();

    if (SUCCEEDED(com))
        CoUninitialize();
    if (opened)
        return {};
    return {static_cast<int>(error), std::system_category()};
}
