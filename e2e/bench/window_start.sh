#!/usr/bin/env bash
# How soon the real window shows something while `claude mcp list` takes 6 s,
# for 12 and 1,000 skills, beside a bare WebKitGTK window showing a static
# page. Prints a small table of milliseconds from the start of the process:
#   mapped          the window is on the screen
#   first text      the page's first text is read back (the sidebar's
#                   heading; the bare window's one line)
#   skills shown    the Skills view shows its first card's name
#   servers listed  the MCP view, opened then, shows the listed server
#   back to Skills  from a click on Skills in the sidebar to the first card's
#                   name shown again (ms from the click; read from the name's
#                   own place only, so this reading is quick)
# What the window shows is read back from screenshots with OCR, so every
# column but the first is late by one reading (about 0.2 s on an idle
# machine).
# The figures are medians of RUNS starts of each (default 3), interleaved.
#   e2e/bench/window_start.sh [BUILD_DIR]    (default build/)
# Needs what scripts/setup installs and a build with the app.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${RUNS:-3}
failed() { echo "window_start: $*" >&2; exit 1; }
. "$here/window/lib.sh"

fixture_env
fake_claude --delay 6 --list "Checking MCP server health...

github: npx -y @modelcontextprotocol/server-github - ✓ Connected"

# A home with `count` personal skills.
make_home() {
  local home="$scratch/home-$1" i
  for i in $(seq -w 1 "$1"); do
    add_skill "$home" "skill-$i" "Generated for the window benchmark; it helps when a benchmark needs many skills." $'\n# skill\n'
  done
  echo "$home"
}

start_display
sidebar=220x820+0+0

# Clicks the middle of a word the sidebar showed in its last full reading.
click_word() {
  local left top w h
  read -r left top w h _ < <(grep -E " $1\$" "$scratch/sidebar-words" | head -n1) || failed "the sidebar shows no $1 entry"
  xdotool mousemove --window "$window" $((left + w / 2)) $((top + h / 2)) click 1
}

content=960x400+220+0
first_card='skill-0*1'

row() { printf '%-26s %8s %12s %14s %16s %16s\n' "$@"; }

# One start of the bare window: "mapped first-text".
measure_bare() {
  start_window Bare "$build/bench/morvane-bare-window"
  local bare_mapped=$mapped_ms
  wait_for_word 'Scanning' 400 600x300+0+0 || failed "the bare window shows no text"
  echo "$bare_mapped $(($(now_ms) - start_ms))"
  kill_window
}

# One start of Morvane on the home: the five figures, space-separated.
measure_app() {
  export HOME=$1
  start_app
  local app_mapped=$mapped_ms first_text skills_shown servers_listed clicked_ms left top w h card_name
  wait_for_word 'Morvane' 400 "$sidebar" || failed "the window shows no text"
  first_text=$(($(now_ms) - start_ms))
  for _ in $(seq 20); do
    grep -Eq ' MCPs$' "$scratch/words" && grep -Eq ' Skills$' "$scratch/words" && break
    words "$sidebar" >"$scratch/words"
  done
  cp "$scratch/words" "$scratch/sidebar-words"
  wait_for_word "$first_card" 400 "$content" || failed "the Skills view never showed its first card"
  skills_shown=$(($(now_ms) - start_ms))
  # The name's own place, read quickly when the view comes back.
  read -r left top w h _ < <(grep -E " $first_card\$" "$scratch/words" | head -n1)
  card_name="$((w + 40))x$((h + 20))+$((left - 20))+$((top - 10))"
  click_word MCPs
  wait_for_word 'github' 400 "$content" || failed "the MCP view never listed the server"
  servers_listed=$(($(now_ms) - start_ms))
  clicked_ms=$(now_ms)
  click_word Skills
  wait_for_word "$first_card" 400 "$card_name" || failed "the Skills view did not come back"
  echo "$app_mapped $first_text $skills_shown $servers_listed $(($(now_ms) - clicked_ms))"
  kill_window
}

# The median of each column of the lines in the file.
medians() {
  local columns lines i out=()
  columns=$(head -n1 "$1" | wc -w) lines=$(wc -l <"$1")
  for i in $(seq "$columns"); do
    out+=("$(cut -d' ' -f"$i" "$1" | sort -n | sed -n "$(((lines + 1) / 2))p")")
  done
  echo "${out[*]}"
}

counts=(12 1000) homes=()
for count in "${counts[@]}"; do homes+=("$(make_home "$count")"); done
for run in $(seq "$runs"); do
  measure_bare >>"$scratch/bare"
  for i in 0 1; do measure_app "${homes[$i]}" >>"$scratch/app-$i"; done
done

echo "Window start with \`claude mcp list\` taking 6 s (ms from the start), medians of $runs runs"
row "" mapped "first text" "skills shown" "servers listed" "back to Skills"
read -r mapped text < <(medians "$scratch/bare")
row "bare WebKitGTK window" "$mapped" "$text" "—" "—" "—"
for i in 0 1; do
  # shellcheck disable=SC2046
  row "Morvane, ${counts[$i]} skills" $(medians "$scratch/app-$i")
done
