#!/usr/bin/env bash
# The real window under Xvfb: start-up sweeps before the window maps, the
# window is "Morvane" at 1180 x 820 without a frame, the page renders, its
# title bar moves the window and its border resizes it (no smaller than
# 720 x 560), the page's Close button ends the process with 0; without a display start-up
# fails with 101 and one line on the error stream.
#   e2e/window/window_test.sh BUILD_DIR [SCREENSHOT]
set -euo pipefail
build=$(cd "$1" && pwd)
shot=${2:-}
app="$build/morvane"
failed() { echo "window test: $*" >&2; exit 1; }
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# A fixture home with one run directory two days old and one an hour old,
# and a `claude` that answers at once.
fixture_env
fake_claude
mkdir -p "$home/.morvane/launch/old-run/runtime" "$home/.morvane/launch/young-run/runtime"
touch -d '2 days ago' "$home/.morvane/launch/old-run"
touch -d '1 hour ago' "$home/.morvane/launch/young-run"

# Start-up failure: no display to open.
set +e
DISPLAY= "$app" 2>"$scratch/stderr" >/dev/null
code=$?
set -e
[ "$code" -eq 101 ] || failed "without a display the exit code is $code, not 101"
[ "$(wc -l <"$scratch/stderr")" -eq 1 ] || failed "without a display stderr holds: $(cat "$scratch/stderr")"
# That start swept too.
[ ! -e "$home/.morvane/launch/old-run" ] || failed "the failed start did not sweep"
mkdir -p "$home/.morvane/launch/old-run" && touch -d '2 days ago' "$home/.morvane/launch/old-run"

start_display

start_app
# The sweep ran before the window mapped.
[ ! -e "$home/.morvane/launch/old-run" ] || failed "the two-day-old run directory is still there"
[ -d "$home/.morvane/launch/young-run" ] || failed "the hour-old run directory was removed"

geometry=$(window_size)
[ "$geometry" = "1180x820" ] || failed "the window is $geometry, not 1180x820"
# No frame: the window asks the window manager for no decorations.
hints=$(xprop -id "$window" _MOTIF_WM_HINTS)
[[ "$hints" == *"= 0x2, 0x0, 0x0"* ]] || failed "the window asks for decorations: $hints"

# The page renders: a screenshot of the window shows more than one colour.
wait_painted 50
# Give the page a moment to settle, then keep the picture if asked.
sleep 1
screenshot "$scratch/window.png"
[ -z "$shot" ] || cp "$scratch/window.png" "$shot"

# A press on the bare title bar moves the window; its frameless border
# resizes it, down to the minimum size and no further.
drag() { # x y dx dy, in window coordinates
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1 sleep 0.3 \
    mousemove_relative --sync -- "$3" "$4" sleep 0.3 mouseup 1
  sleep 0.5
}
before=$(window_position)
drag 600 12 100 50
[ "$(window_position)" != "$before" ] || failed "dragging the title bar did not move the window"
drag 1178 818 50 40
[ "$(window_size)" = "1230x860" ] || failed "the corner resized the window to $(window_size), not 1230x860"
drag 1228 858 -900 -700
[ "$(window_size)" = "720x560" ] || failed "the window shrank to $(window_size), below 720x560"
drag 718 558 460 260
[ "$(window_size)" = "1180x820" ] || failed "the window grew back to $(window_size), not 1180x820"

# The page's own Close button, at the right end of its title bar.
close_window
echo "window test: passed"
