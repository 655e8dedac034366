#pragma once

#include <string>
#include <system_error>

// Asks the Windows shell to open `target` as a double-click in the file manager
// would: an application starts, a document goes to the application registered
// for its type. Returns at once: no error, or the system's own error code.
// Elsewhere it always fails.
std::error_code shell_open(const std::wstring& target);
