#!/usr/bin/env bash
# Compiles every Windows-only source (named *_win.cpp) with the mingw-w64 cross
# compiler, with the build's own warning flags (cmake/Warnings.cmake), and the
# program's Windows resource (packaging/*.rc.in, filled in as CMake does) with
# windres. The Windows parts (#ifdef _WIN32) of every other source, the tests'
# included, are checked too, against this machine's Qt headers: their syntax
# and types, without building them.
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=x86_64-w64-mingw32-g++-posix
command -v "$compiler" >/dev/null || compiler=x86_64-w64-mingw32-g++
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

mapfile -t warnings < <(cmake -P cmake/Warnings.cmake)
[ ${#warnings[@]} -gt 0 ] || { echo "cmake/Warnings.cmake gave no flags" >&2; exit 1; }

# Qt's headers as system headers: their own warnings are not ours.
mapfile -t qt_flags < <(pkg-config --cflags Qt6Core Qt6Gui Qt6Widgets Qt6Network Qt6Test | tr ' ' '\n' | grep . | sed 's/^-I/-isystem/')

count=0
while IFS= read -r source; do
    "$compiler" -std=c++20 "${warnings[@]}" -DUNICODE -D_UNICODE -Isrc "${qt_flags[@]}" \
        -c "$source" -o "$out/$(basename "$source").o"
    echo "compiled for Windows: $source"
    count=$((count + 1))
done < <(find src -name '*_win.cpp' | sort)
[ "$count" -gt 0 ] || { echo "no Windows-only sources found" >&2; exit 1; }

# The tests' programs are named at build time; any text stands in for them here,
# and an empty file for what moc makes.
mapfile -t program_names < <(grep -ho '[A-Z_]*="\$<TARGET_FILE' tests/*/CMakeLists.txt tests/CMakeLists.txt |
    sed 's/=.*//' | sort -u)
stand_ins=()
for name in "${program_names[@]}"; do stand_ins+=("-D$name=\"$name\""); done
count=0
while IFS= read -r source; do
    touch "$out/$(basename "${source%.cpp}").moc"
    "$compiler" -std=c++20 "${warnings[@]}" -DUNICODE -D_UNICODE -Isrc -Itests -I"$out" \
        "${qt_flags[@]}" "${stand_ins[@]}" -DCONTENT_SERVER_FOLDER=\"x\" -DSAMPLES_FOLDER=\"x\" \
        -fsyntax-only "$source"
    echo "checked for Windows: $source"
    count=$((count + 1))
done < <(grep -rl '_WIN32' src tests --include='*.cpp' | grep -v '_win\.cpp$' | sort)
[ "$count" -gt 0 ] || { echo "no sources with Windows parts found" >&2; exit 1; }

for template in packaging/*.rc.in; do
    sed -e "s|@VANTORIX_ICON_FILE@|$PWD/packaging/vantorix-icon.ico|" \
        -e 's/@PROJECT_VERSION_[A-Z]*@/0/g' -e 's/@PROJECT_VERSION@/0.0.0/g' \
        "$template" >"$out/resource.rc"
    if grep -q '@[A-Z_]*@' "$out/resource.rc"; then
        echo "$template: a placeholder this check does not fill in" >&2
        exit 1
    fi
    x86_64-w64-mingw32-windres "$out/resource.rc" -O coff -o "$out/resource.o"
    echo "compiled for Windows: $template"
done
