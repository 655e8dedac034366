#!/usr/bin/env bash
# Builds everything and runs every test. It checks that our C++ sources follow
# .clang-format; compiles the Windows-only sources
# with mingw-w64, so that a mistake there shows here, and runs the Windows
# seams' own tests under Wine; validates the GitHub
# Actions workflow and tests the package checks it runs; builds the program and
# the tests with clang; runs each fuzzer for a
# bounded time; runs every test, packs the program and checks the archive; and
# runs every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

echo "== Check the formatting of our C++ sources"
find src tests bench tools fuzz \( -name '*.cpp' -o -name '*.h' -o -name '*.mm' \) -print0 |
    xargs -0 clang-format --dry-run --Werror

echo "== Compile the Windows-only sources with mingw-w64"
scripts/check-windows-sources.sh

echo "== Test the Windows seams, built with mingw-w64, under Wine"
scripts/test-windows-seams.sh

echo "== Validate the GitHub Actions workflow"
scripts/lint-workflow.sh

echo "== Test the package checks the workflow runs (Windows ZIP, macOS Info.plist and icon)"
python3 scripts/test_packaging_checks.py

echo "== Fuzz manifest parsing and file URLs"
scripts/fuzz.sh

# Apple clang builds everything with -Werror on macOS: a warning only clang
# gives fails here first.
echo "== Build the program and the tests with clang"
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$jobs"

echo "== Build and test"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== Package the program and check the archive"
scripts/check-package.sh build/default

echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
