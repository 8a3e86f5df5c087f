#!/usr/bin/env bash
# How soon the real window shows something while `claude mcp list` takes 6 s,
# for 12 and 1,000 skills, beside a bare WebKitGTK window showing a static
# page. Prints a small table of milliseconds from the start of the process:
#   mapped          the window is on the screen
#   first text      the page's first text is read back (the sidebar's
#                   heading; the bare window's one line)
#   servers listed  the MCP view, opened at once, shows the listed server
# What the window shows is read back from screenshots with OCR, so the last
# two columns are late by one reading (about 0.2 s on an idle machine).
#   e2e/bench/window_start.sh [BUILD_DIR]    (default build/)
# Needs what scripts/setup installs and a build with the app.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
failed() { echo "window_start: $*" >&2; exit 1; }
. "$here/window_lib.sh"

mkdir -p "$scratch/bin"
cat >"$scratch/bin/claude" <<'EOF'
#!/bin/sh
if [ "$1" = "--version" ]; then echo "2.1.328 (Claude Code)"; exit 0; fi
if [ "$1" = "mcp" ]; then
  sleep 6
  echo "Checking MCP server health..."; echo
  echo "github: npx -y @modelcontextprotocol/server-github - ✓ Connected"
  exit 0
fi
exit 1
EOF
chmod +x "$scratch/bin/claude"
export PATH="$scratch/bin:/usr/bin:/bin" LANG=C.UTF-8
unset USERPROFILE WAYLAND_DISPLAY

# A home with `count` personal skills.
make_home() {
  local home="$scratch/home-$1"
  for i in $(seq -w 1 "$1"); do
    mkdir -p "$home/.claude/skills/skill-$i"
    printf -- '---\nname: skill-%s\ndescription: Generated for the window benchmark; it helps when a benchmark needs many skills.\n---\n\n# skill\n' \
      "$i" >"$home/.claude/skills/skill-$i/SKILL.md"
  done
  echo "$home"
}

start_display
sidebar=220x820+0+0

row() { printf '%-26s %8s %12s %16s\n' "$@"; }
echo "Window start with \`claude mcp list\` taking 6 s (ms from the start)"
row "" mapped "first text" "servers listed"

start_window Bare "$build/bench/morvane-bare-window"
bare_mapped=$mapped_ms
wait_for_word 'Scanning' 400 600x300+0+0 || failed "the bare window shows no text"
row "bare WebKitGTK window" "$bare_mapped" "$(($(now_ms) - start_ms))" "—"
kill "$app_pid" && wait "$app_pid" 2>/dev/null || true
app_pid=

for count in 12 1000; do
  export HOME
  HOME=$(make_home "$count")
  start_window Morvane "$build/morvane"
  app_mapped=$mapped_ms
  wait_for_word 'Morvane' 400 "$sidebar" || failed "the window shows no text"
  first_text=$(($(now_ms) - start_ms))
  grep -Eq ' MCPs$' "$scratch/words" || wait_for_word 'MCPs' 20 "$sidebar" || failed "the sidebar shows no MCPs entry"
  read -r left top w h _ < <(grep -E ' MCPs$' "$scratch/words" | head -n1)
  xdotool mousemove --window "$window" $((left + w / 2)) $((top + h / 2)) click 1
  wait_for_word 'github' 400 960x400+220+0 || failed "the MCP view never listed the server"
  row "Morvane, $count skills" "$app_mapped" "$first_text" "$(($(now_ms) - start_ms))"
  kill "$app_pid" && wait "$app_pid" 2>/dev/null || true
  app_pid=
done
