#include "catalogue/ShellOpen.h"

std::error_code shell_open(const std::wstring&)
{
    return std::make_error_code(std::errc::function_not_supported);
}
