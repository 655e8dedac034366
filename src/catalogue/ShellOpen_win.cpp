#include "catalogue/ShellOpen.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Need what windows.h declares.
#include <objbase.h>
#include <shellapi.h>

namespace {

std::string describe(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string utf8;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
        utf8.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr,
                            nullptr);
    }
    LocalFree(text);
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' '))
        utf8.pop_back();
    if (utf8.empty())
        utf8 = "the shell could not open the file (error " + std::to_string(code) + ")";
    return utf8;
}

} // namespace

std::string shell_open(const std::wstring& target)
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
    request.lpVerb = L"open";
    request.lpFile = target.c_str();
    request.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&request) != FALSE;
    const DWORD error = opened ? ERROR_SUCCESS : GetLastError();

    if (SUCCEEDED(com))
        CoUninitialize();
    return opened ? std::string() : describe(error);
}
