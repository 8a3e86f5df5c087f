# shellcheck shell=bash
# The display and the window on it (part of lib.sh).

# Starts Xvfb at 1600 x 1200 and exports its DISPLAY; sets `xvfb_pid`. On a
# machine busy with other tests the server can take seconds to come up.
start_display() {
  exec 3>"$scratch/display"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  [ -s "$scratch/display" ] || failed "Xvfb did not start within 30 s"
  export DISPLAY=":$(head -n1 "$scratch/display")"
}

# Starts openbox on the display and waits until it manages it; sets `wm_pid`.
start_window_manager() {
  command -v openbox >/dev/null || failed "needs openbox (scripts/setup installs it)"
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 300); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && return; sleep 0.1; done
  failed "openbox did not start within 30 s"
}

# start_window TITLE PROGRAM [ARGS…]: starts the program and waits for its
# window. Sets `app_pid`, `window`, `start_ms` and `mapped_ms` (the time from
# the start to the window mapped, at 20 ms resolution). The program's error
# stream goes to $scratch/app-stderr.
start_window() {
  local title=$1
  shift
  start_ms=$(now_ms)
  "$@" 2>"$scratch/app-stderr" >/dev/null &
  app_pid=$!
  window=
  for _ in $(seq 1500); do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || failed "the program ended before its window showed: $(cat "$scratch/app-stderr")"
    sleep 0.02
  done
  [ -n "$window" ] || failed "no window titled $title appeared"
  mapped_ms=$(($(now_ms) - start_ms))
}

# Morvane itself, from the build.
start_app() { start_window Morvane "$build/morvane"; }

# Ends the program of the window without asking it: a yardstick, or a
# benchmark's start whose figures are taken.
kill_window() {
  kill "$app_pid" && wait "$app_pid" 2>/dev/null || true
  app_pid=
}

# The window's size "WxH" and its place "X,Y" on the screen.
window_size() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
window_position() { xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p'; }

# wait_window_size WxH: true once the window has that size (within 4 s).
wait_window_size() {
  for _ in $(seq 40); do
    [ "$(window_size)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# close_window [SECS]: a click on the page's own Close button, 23 px in from
# the right end of its title bar at every width; the program must end within
# SECS seconds (default 10) with 0. Sets `closed_ms`, from the click to the end.
close_window() {
  local limit=${1:-10} width pressed code=0
  width=$(window_size | cut -dx -f1)
  pressed=$(now_ms)
  xdotool mousemove --window "$window" $((width - 23)) 16 click 1
  for _ in $(seq $((limit * 50))); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.02
  done
  kill -0 "$app_pid" 2>/dev/null && failed "the Close button did not end the program within $limit s"
  wait "$app_pid" || code=$?
  app_pid=
  closed_ms=$(($(now_ms) - pressed))
  [ "$code" -eq 0 ] || failed "closing the window ended the program with $code: $(cat "$scratch/app-stderr")"
}
