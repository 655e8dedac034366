#!/usr/bin/env bash
# Builds the Windows seams' own tests (tests/*/*_seam_win.cpp, with the runner
# in tests/support/) with mingw-w64, static, so that no runtime DLL is needed,
# and runs them under Wine in a fresh Wine prefix of its own, from a working
# directory no test writes to. Rows that need what Wine lacks are reported as
# skipped, with the reason; the Windows job runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=x86_64-w64-mingw32-g++-posix
command -v "$compiler" >/dev/null || compiler=x86_64-w64-mingw32-g++
mapfile -t warnings < <(cmake -P cmake/Warnings.cmake)
[ ${#warnings[@]} -gt 0 ] || { echo "cmake/Warnings.cmake gave no flags" >&2; exit 1; }

out=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$out"' EXIT

# The seams, as src/CMakeLists.txt builds them on Windows, without Qt.
seams=(
    src/catalogue/FileWriter.cpp src/catalogue/FileWriter_win.cpp
    src/catalogue/ShellOpen_win.cpp
    src/blender_link/DirectoryLink_win.cpp
    src/app/AccountFolders_win.cpp
    src/app/ParentConsole_win.cpp
    src/app/ShutdownRequests_win.cpp
    src/app/shared/ConsoleOutput_win.cpp
)
mapfile -t tables < <(find tests -name '*_seam_win.cpp' | sort)
[ ${#tables[@]} -gt 0 ] || { echo "no seam tests found" >&2; exit 1; }
program="$out/windows_seam_tests.exe"
"$compiler" -std=c++20 "${warnings[@]}" -DUNICODE -D_UNICODE -Isrc -Itests/support -O1 -static \
    -o "$program" tests/support/SeamTests_win.cpp "${tables[@]}" "${seams[@]}" \
    -lshell32 -lole32 -luuid
echo "built: ${tables[*]}"

export WINEPREFIX="$out/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir "$out/working"
cd "$out/working"
wine "$program" "$@"
