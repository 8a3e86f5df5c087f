# Shared by the window scripts (sourced): a scratch directory removed at exit
# (kept when KEEP is set) with the display, the window manager and the program
# started, a window found by its title, and what it shows read back from
# screenshots. The caller defines `failed MESSAGE`.

scratch=$(mktemp -d)
xvfb_pid= wm_pid= app_pid=
window_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${KEEP:-}" ] && echo "kept $scratch" || rm -rf "$scratch"
}
trap window_cleanup EXIT

now_ms() { date +%s%3N; }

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
# the start to the window mapped, at 20 ms resolution).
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

# The words in a part of the window (WxH+X+Y, default all of it), read from a
# screenshot with OCR: "left top width height word" a line, in window pixels.
words() {
  import -window "$window" "$scratch/shot.png" 2>/dev/null || return 0
  local crop=${1:-}
  local x0=0 y0=0
  if [ -n "$crop" ]; then
    x0=$(echo "$crop" | cut -d+ -f2) y0=$(echo "$crop" | cut -d+ -f3)
    convert "$scratch/shot.png" -crop "$crop" +repage -colorspace Gray -negate -resize 200% "$scratch/ocr.png"
  else
    convert "$scratch/shot.png" -colorspace Gray -negate -resize 200% "$scratch/ocr.png"
  fi
  OMP_THREAD_LIMIT=1 tesseract "$scratch/ocr.png" - --psm 11 tsv 2>/dev/null |
    awk -F'\t' -v x0="$x0" -v y0="$y0" \
      'NR > 1 && $12 != "" { printf "%d %d %d %d %s\n", x0 + $7 / 2, y0 + $8 / 2, $9 / 2, $10 / 2, $12 }'
}

# wait_for_word REGEX [TRIES] [CROP]: true once the part of the window shows a
# word matching the extended regular expression; the last reading is left in
# $scratch/words.
wait_for_word() {
  for _ in $(seq "${2:-20}"); do
    words "${3:-}" >"$scratch/words"
    grep -Eq " $1\$" "$scratch/words" && return 0
    sleep 0.05
  done
  return 1
}

# The number of colours on the window: a blank one has a handful.
colours() {
  import -window "$window" "$scratch/shot.png" 2>/dev/null || { echo 0; return; }
  identify -format '%k' "$scratch/shot.png" 2>/dev/null || echo 0
}

wait_painted() {
  for _ in $(seq 400); do
    [ "$(colours)" -gt 50 ] && return 0
    sleep 0.02
  done
  failed "the window stayed blank"
}
