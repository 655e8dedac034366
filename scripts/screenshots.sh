#!/usr/bin/env bash
# Redraws the README's pictures (docs/*.png) from the real window, offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORIX_BUILD_TESTS=OFF \
    -DVANTORIX_BUILD_TOOLS=ON >/dev/null
cmake --build build/tools --target vantorix-screenshots
QT_QPA_PLATFORM=offscreen build/tools/tools/vantorix-screenshots docs
