#!/usr/bin/env bash
# Builds the program and starts it. Without a display it runs under a virtual
# X server, so it can still be seen running (and screenshots taken).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

program=build/release/src/vantorix-blender-components
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the program under a virtual X server (xvfb-run)."
    exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
