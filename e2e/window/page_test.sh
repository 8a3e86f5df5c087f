#!/usr/bin/env bash
# The page in the real window (WebKitGTK under Xvfb, with openbox as the
# window manager): no frame of a first start shows anything light before the
# dark page; the content column scrolls with the palette's thumb and no
# GTK scrollbar over the title bar; keyboard focus moves into the settings
# panel; with "light" stored no frame of a new start shows the dark palette;
# a double press on the title bar maximizes and restores, a press and drag
# moves, and a plain click leaves the window where it was.
#   e2e/window/page_test.sh BUILD_DIR [SHOT_DIR]
# SHOT_DIR, if given, keeps the screenshots of both themes.
set -euo pipefail
build=$(cd "$1" && pwd)
shots=${2:-}
failed() { echo "window page test: $*" >&2; exit 1; }
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# A home with enough skills that the Skills view is taller than the window.
fixture_env
fake_claude
for i in $(seq -w 1 40); do
  add_skill "$home" "skill-$i" "Use when a task needs skill-$i work done carefully and in order."
done

start_display
start_window_manager

near() { # "r,g,b" "r,g,b": every channel within 3
  local IFS=, i d
  local -a p q
  read -r -a p <<<"$1"
  read -r -a q <<<"$2"
  for i in 0 1 2; do
    d=$((p[i] - q[i]))
    ((d >= -3 && d <= 3)) || return 1
  done
}
# The page is drawn once the sidebar's count shows, so wait for many colours.
rendered() { wait_painted 200 "the page was never drawn"; }
maximized() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }

dark_bg=12,14,18           # --bg-0 of the dark palette
dark_sidebar=17,20,25      # --bg-1 of the dark palette
dark_thumb=50,58,70        # --line-hi of the dark palette
light_sidebar=255,255,255  # --bg-1 of the light palette

# Every frame of a start from the window's first on, as frame-N.xwd; sets `frames`.
record_frames() {
  frames=0
  for _ in $(seq 120); do
    xwd -silent -id "$window" >"$scratch/frame-$frames.xwd" 2>/dev/null || continue
    frames=$((frames + 1))
  done
}
light() { # "r,g,b": every channel above 150, as GTK's grey and a blank web view are
  local IFS=,
  local -a p
  read -r -a p <<<"$1"
  ((p[0] > 150 && p[1] > 150 && p[2] > 150))
}

# First start: the default dark palette, from the window's first frame on.
start_app
record_frames
for ((i = 0; i < frames; i++)); do
  for point in "100 400" "900 700"; do
    colour=$(pixel "$scratch/frame-$i.xwd" $point)
    light "$colour" && failed "frame $i of $frames of a dark start is light ($colour at $point)"
  done
  rm -f "$scratch/frame-$i.xwd"
done
dark_frames=$frames
rendered
sleep 1.5 # the cards' entry animation
screenshot "$scratch/dark.png"
[ -z "$shots" ] || cp "$scratch/dark.png" "$shots/window-dark.png"
near "$(pixel "$scratch/dark.png" 100 400)" "$dark_sidebar" || failed "the first start is not dark"
# The content column's thumb is the palette's, in its own column below the
# title bar; above it, at the Close button, no scrollbar of any kind.
thumb_rows=0
for y in $(seq 40 20 400); do near "$(pixel "$scratch/dark.png" 1174 "$y")" "$dark_thumb" && thumb_rows=$((thumb_rows + 1)); done
[ "$thumb_rows" -gt 0 ] || failed "no palette thumb at the content column's right edge"
bar=$(pixel "$scratch/dark.png" 1174 16)
for y in 4 10 22 28; do
  near "$(pixel "$scratch/dark.png" 1174 "$y")" "$bar" || failed "something is drawn over the Close button at y=$y"
done
near "$bar" "$dark_thumb" && failed "a scrollbar runs under the title bar"

# Keyboard: the panel takes focus when it opens, so Tab reaches its
# controls: Close, Dark, Light.
xdotool mousemove --window "$window" 100 718 click 1
for _ in $(seq 40); do # until the panel's backdrop dims the sidebar
  near "$(window_pixel 100 400)" "$dark_sidebar" || break
  sleep 0.1
done
sleep 0.5 # the panel's entry
xdotool key --delay 80 Tab Tab Tab space
sleep 0.8
# A click on the dimmed area closes the panel: wait until the sidebar is clear.
for attempt in 1 2; do
  xdotool mousemove --window "$window" 1100 700 click 1
  for _ in $(seq 20); do
    screenshot "$scratch/light.png"
    near "$(pixel "$scratch/light.png" 100 400)" "$light_sidebar" && break 2
    sleep 0.1
  done
done
[ -z "$shots" ] || cp "$scratch/light.png" "$shots/window-light.png"
near "$(pixel "$scratch/light.png" 100 400)" "$light_sidebar" ||
  failed "Tab did not reach the Light segment (the sidebar reads $(pixel "$scratch/light.png" 100 400))"
close_window

# Second start, "light" stored: every frame from the window's first on.
start_app
record_frames
# Before the page draws, the window shows the stored palette's background;
# the dark palette would show as its background or its sidebar.
for ((i = 0; i < frames; i++)); do
  for point in "100 400" "900 700"; do
    colour=$(pixel "$scratch/frame-$i.xwd" $point)
    if near "$colour" "$dark_bg" || near "$colour" "$dark_sidebar"; then
      failed "frame $i of $frames of a light start shows the dark palette ($colour at $point)"
    fi
  done
  rm -f "$scratch/frame-$i.xwd"
done
rendered
near "$(pixel "$scratch/shot.png" 100 400)" "$light_sidebar" || failed "the light start did not end light"

# The title bar under a window manager.
before=$(window_position)
xdotool mousemove --window "$window" 600 12 click --repeat 2 --delay 120 1
wait_window_size 1600x1200 && maximized || failed "a double press did not maximize ($(xdotool getwindowgeometry "$window"))"
sleep 0.8 # past the double-press time, so the next press counts from one again
xdotool mousemove --window "$window" 600 12 click --repeat 2 --delay 120 1
wait_window_size 1180x820 && ! maximized || failed "a second double press did not restore"
sleep 0.3
[ "$(window_position)" = "$before" ] || failed "restored at $(window_position), not $before"
xdotool mousemove --window "$window" 600 12 click 1
sleep 0.6
xdotool mousemove_relative -- 80 60
sleep 0.6
[ "$(window_position)" = "$before" ] || failed "a plain click on the title bar left the window moving"
xdotool mousemove --window "$window" 600 12 mousedown 1 sleep 0.3 \
  mousemove_relative --sync -- 40 30 sleep 0.1 mousemove_relative --sync -- 60 20 sleep 0.3 mouseup 1
sleep 0.5
IFS=, read -r x0 y0 <<<"$before"
IFS=, read -r x1 y1 <<<"$(window_position)"
[ $((x1 - x0)) -eq 100 ] && [ $((y1 - y0)) -eq 50 ] ||
  failed "a drag of 100,50 moved the window from $before to $x1,$y1"
maximized && failed "the drag maximized the window"
close_window
echo "window page test: passed ($dark_frames frames of the dark start, $frames of the light start)"
