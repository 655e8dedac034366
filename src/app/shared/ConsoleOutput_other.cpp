#include "app/shared/ConsoleOutput.h"

// A terminal takes the UTF-8 bytes as they are.
bool write_to_console(std::u16string_view)
{
    return false;
}
