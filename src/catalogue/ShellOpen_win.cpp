#include "catalogue/ShellOpen.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Needs what windows.h declares.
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
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Values above 32 mean success; the others are error codes.
    const auto code = reinterpret_cast<INT_PTR>(result);
    if (code > 32)
        return {};
    const DWORD last_error = GetLastError();
    return describe(last_error != 0 ? last_error : static_cast<DWORD>(code));
}
