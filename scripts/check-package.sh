#!/usr/bin/env bash
# Packs the built program with CPack and checks the archive: it holds the
# program, and the unpacked program starts and prints its first line.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G TGZ -B "$out" >/dev/null)
archive=$(ls "$out"/*.tar.gz)
echo "packed $(basename "$archive")"
tar -tzf "$archive" | grep -q '/bin/vantorix-blender-components$' ||
    { echo "the archive lacks bin/vantorix-blender-components" >&2; exit 1; }

mkdir "$out/unpacked"
tar -xzf "$archive" -C "$out/unpacked"
program=$(find "$out/unpacked" -path '*/bin/vantorix-blender-components')
first_line=$(QT_QPA_PLATFORM=offscreen timeout 5 "$program" 2>/dev/null | head -n 1 || true)
[ "$first_line" = "Only Windows and MacOS are supported!" ] ||
    { echo "the unpacked program printed: $first_line" >&2; exit 1; }
echo "the unpacked program starts"
