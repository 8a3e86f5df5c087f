#!/usr/bin/env bash
# The real window under Xvfb never waits on the back end. With a `claude`
# whose `mcp list` takes 6 s:
#   - the window is mapped within 1.5 s of the start (or, on a machine so
#     busy that a bare web view window takes longer than 0.75 s, within
#     twice that time), its page is painted while the list is still being read,
#     and it takes a click on "MCPs" at once: that view shows
#     "Reading `claude mcp list` …" before the list has been read;
#   - closing the window during the wait ends the process with 0 within 1 s;
#   - two clicks 150 ms apart on a loadout's delete button, made while the
#     list is still being read, delete exactly that one loadout although the
#     next card moves under the pointer.
# What the window shows is read back with OCR (tesseract) from screenshots.
#   e2e/window/busy_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
failed() { echo "window busy test: $*" >&2; exit 1; }
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

fixture_env
for name in alpha-skill beta-skill gamma-skill; do
  add_skill "$home" "$name" "A skill of the window test that helps when the window is tested."
done
# `mcp list` takes 6 s, as a real one with a few remote servers does, and
# then holds on while the test is still at it: on a machine busy enough to
# need more than 6 s to bring the page up, the checks below still happen
# while the list is being read. Every window is closed during that wait.
fake_claude --delay 6 --hold
save_loadouts Alpha Bravo Charlie

# Where the controls lie in a 1600 x 1200 page (the window is made that size).
layout=$(measure_layout window_layout.js 1600 1200)
coord() { layout_point "$layout" "$1"; }

start_display

# The yardstick: how long a bare web view window takes to map on this machine
# now (the longer of two tries). On a machine so loaded that it takes longer
# than 0.75 s, the bound below grows with it.
bare_ms=0
for _ in 1 2; do
  start_window Bare "$build/bench/morvane-bare-window"
  [ "$mapped_ms" -gt "$bare_ms" ] && bare_ms=$mapped_ms
  kill_window
done
bound_ms=$((2 * bare_ms > 1500 ? 2 * bare_ms : 1500))

# 1. Painted at once, and a click is served while `claude mcp list` runs.
start_app
[ "$mapped_ms" -le "$bound_ms" ] ||
  failed "the window was mapped after $mapped_ms ms, not within $bound_ms ms (a bare web view: $bare_ms ms)"
first_mapped_ms=$mapped_ms
wait_painted
painted_ms=$(($(now_ms) - start_ms))
# `claude mcp list` is still running (it is given up after 45 s, so the
# machine has that long to get here).
read -r x y < <(coord mcps)
xdotool mousemove --window "$window" "$x" "$y" click 1
wait_for_word 'Reading' 10 960x300+220+0 ||
  failed "the MCP view shows no loading text: $(tr '\n' ' ' <"$scratch/words")"

# 2. Closed while the list is still being read: the process ends at once with 0.
close_window 2
[ "$closed_ms" -le 1000 ] || failed "the program took $closed_ms ms to end after the window closed"

# 3. A double press on a delete button while the back end is still busy.
start_app
xdotool windowsize --sync "$window" 1600 1200
xdotool windowmove --sync "$window" 0 0
wait_painted
read -r x y < <(coord starter)
xdotool mousemove --window "$window" "$x" "$y" click 1
cards=1380x600+220+450
wait_for_word 'Bravo' 25 "$cards" || failed "the Agent Starter view did not show: $(tr '\n' ' ' <"$scratch/words")"
sleep 1
# The card stands where the page's layout puts it.
read -r ax ay < <(coord alpha)
words "$cards" >"$scratch/words"
read -r left top w h _ < <(grep -E ' Alpha$' "$scratch/words" | head -n1) || failed "no Alpha card: $(tr '\n' ' ' <"$scratch/words")"
dx=$((left + w / 2 - ax)) dy=$((top + h / 2 - ay))
[ "${dx#-}" -le 12 ] && [ "${dy#-}" -le 12 ] || failed "the Alpha card is ($dx, $dy) px away from where the layout puts it"
read -r x y < <(coord alphaDelete)
xdotool mousemove --window "$window" "$x" "$y" click --repeat 2 --delay 150 1
sleep 1.5
[ "$(stored_ids)" = "bravo charlie" ] || failed "after a double press on Alpha's delete button the profiles are: $(stored_ids)"
close_window 2

echo "window busy test: mapped after $first_mapped_ms ms (a bare web view: $bare_ms ms), painted after $painted_ms ms, closed in $closed_ms ms; passed"
