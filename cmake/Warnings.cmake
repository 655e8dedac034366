# The warnings our own code is held to, for each kind of compiler, kept in one
# place. The build includes this file; scripts/check-windows-sources.sh runs it
# as a script (cmake -P) to get the GCC flags, so that its mingw-w64 compile of
# the Windows-only sources fails on what the build would fail on.

# /utf-8: our sources are UTF-8, whatever the machine's code page.
# /Zc:__cplusplus: the true language version, which Qt's headers check.
set(VANTORIX_MSVC_WARNINGS /W4 /WX /permissive- /utf-8 /Zc:__cplusplus)
# -Wshadow: MSVC's /W4 reports a name that hides a member or an outer name
# (C4456-C4459); the same check here keeps the Windows build from meeting it
# first.
set(VANTORIX_GNU_WARNINGS
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Wsuggest-override -Wshadow
    -Werror)

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    # One flag a line, on standard output.
    foreach(flag IN LISTS VANTORIX_GNU_WARNINGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${flag}")
    endforeach()
endif()
