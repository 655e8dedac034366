#pragma once

#include <string>

// Asks the Windows shell to open `target` as a double-click in the file manager
// would: an application starts, a document goes to the application registered
// for its type. Returns at once; an empty text means success, otherwise the
// failure's description (UTF-8). Elsewhere it always fails.
std::string shell_open(const std::wstring& target);
