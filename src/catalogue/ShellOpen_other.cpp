#include "catalogue/ShellOpen.h"

std::string shell_open(const std::wstring&)
{
    return "the Windows shell is not available on this system";
}
