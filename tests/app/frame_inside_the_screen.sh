#!/usr/bin/env bash
# The window's whole frame, title bar included, lies inside a 1366x768 screen
# from its first show, under a real window manager (openbox on a virtual X
# server), which adds the frame only after the window has first shown.
#   frame_inside_the_screen.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, which the server chooses and claims itself: tests run
# side by side. It writes the number once it takes connections.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "the X server never started"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

cd "$work"
QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 100); do
    xwininfo -root -tree >"$work/windows"
    window=$(awk '/"Vantorix Blender Components"/ && !found {print $1; found = 1}' "$work/windows")
    [ -n "$window" ] && xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window never showed"; exit 1; }

# The window manager places and frames the window; the program answers the
# frame by moving and shrinking the window. Until the frame is inside the
# screen, or that never happens.
frame_inside() {
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
        sed 's/.*= //; s/,//g')
    xwininfo -id "$window" >"$work/window"
    x=$(awk '/Absolute upper-left X/ {print $4}' "$work/window")
    y=$(awk '/Absolute upper-left Y/ {print $4}' "$work/window")
    width=$(awk '/Width:/ {print $2}' "$work/window")
    height=$(awk '/Height:/ {print $2}' "$work/window")
    frame_left=$((x - left)); frame_top=$((y - top))
    frame_right=$((x + width + right)); frame_bottom=$((y + height + bottom))
    [ "$top" -gt 0 ] && [ "$frame_left" -ge 0 ] && [ "$frame_top" -ge 0 ] &&
        [ "$frame_right" -le 1366 ] && [ "$frame_bottom" -le 768 ]
}
inside=no
for _ in $(seq 100); do
    if frame_inside; then inside=yes; break; fi
    sleep 0.1
done
echo "frame ${frame_left},${frame_top} to ${frame_right},${frame_bottom} (title bar ${top} px)"
[ "$top" -gt 0 ] || { echo "the window manager added no title bar"; exit 1; }
[ "$inside" = yes ] || { echo "the frame is not inside the 1366x768 screen"; exit 1; }
