#!/usr/bin/env bash
# Keys and clicks in the real window (WebKitGTK under Xvfb, openbox as the
# window manager, real XTest keys and pointer) act only on what they aim at:
#   - a double click on Edit or Launch opens its dialog and leaves it open; a
#     double click on the launch dialog's close button, or Escape and a click
#     where it was, opens nothing beneath;
#   - Shift+Tab keeps to the launch dialog, the loadout editor, the settings
#     panel and a skill's popover (WebKitGTK names the key only by its code);
#   - Enter pressed twice, and Enter held 1.5 s, on a delete button delete
#     exactly one loadout each;
#   - two quick clicks on two cards' delete buttons delete the two aimed at;
#   - in a 720 x 560 window the keyboard scrolls the content column from the
#     sidebar, and a popover's body, to their ends.
# What the window shows is read back from screenshots (OCR with tesseract).
#   e2e/window/keys_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
failed() { echo "window keys test: $*" >&2; exit 1; }
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

fixture_env
fake_claude
# Weak skills give a Health view longer than a small window; one long
# description pushes its popover's path below the window.
for i in $(seq -w 1 30); do add_skill "$home" "weak-$i" "Helps."; done
add_skill "$home" long-notes "$(for _ in $(seq 40); do printf 'Keeps the notes of a project in order, one line at a time. '; done)"
save_loadouts Alpha Bravo Charlie Delta Echo Foxtrot
runs() { ls "$home/.morvane/launch" 2>/dev/null | wc -l; }

# At this size the launch dialog's close button lies over a template's Launch button.
W=1600 H=1040
layout=$(measure_layout window_keys_layout.js $W $H)
at() { layout_point "$layout" "$1"; }
under_close=$(node -e 'console.log(JSON.parse(process.argv[1]).underClose ?? "")' "$layout")
[ -n "$under_close" ] || failed "no card's Launch button lies under the launch dialog's close button at ${W}x$H: $layout"

start_display
start_window_manager
start_app
xdotool windowsize --sync "$window" $W $H
xdotool windowmove --sync "$window" 0 0
wait_painted

# An overlay dims the sidebar; with none open it shows the dark palette's --bg-1.
overlay_open() { [ "$(window_pixel 20 300)" != "17,20,25" ]; }
wait_overlay() { # open|closed [what failed]
  for _ in $(seq 100); do
    if [ "$1" = open ]; then overlay_open && return 0; else overlay_open || return 0; fi
    sleep 0.1
  done
  failed "${2:-no overlay became $1} (the sidebar reads $(window_pixel 20 300))"
}
click() { xdotool mousemove --window "$window" $1 $2 click 1; }
double_click() { xdotool mousemove --window "$window" $1 $2 click --repeat 2 --delay 120 1; }
keys() { xdotool key --delay 120 "$@"; }
ids_all="alpha bravo charlie delta echo foxtrot"

click $(at starter)
wait_for_word 'Bravo' 40 "1380x600+220+400" || failed "the Agent Starter view did not show: $(tr '\n' ' ' <"$scratch/words")"
sleep 1

# 1. Double clicks on what opens and closes a dialog.
for button in edit launch; do
  double_click $(at cards.Delta.$button)
  wait_overlay open "a double click on Delta's $button button left no dialog open"
  sleep 1
  overlay_open || failed "a double click on Delta's $button button opened its dialog and closed it again"
  keys Escape
  wait_overlay closed
  sleep 0.6
done
click $(at cards.Alpha.launch)
wait_overlay open "a click on cards.Alpha.launch opened nothing"
sleep 0.8
double_click $(at launchClose)
sleep 1
overlay_open && failed "a double click on the close button opened a dialog beneath (over $under_close's Launch)"
sleep 0.6
click $(at cards.Alpha.launch)
wait_overlay open "a click on cards.Alpha.launch opened nothing"
sleep 0.8
xdotool mousemove --window "$window" $(at launchClose) key Escape sleep 0.15 click 1
sleep 1
overlay_open && failed "Escape and a click where the close button was opened a dialog beneath"
[ "$(stored_ids)" = "$ids_all" ] && [ "$(runs)" -eq 0 ] || failed "the double clicks changed the loadouts: $(stored_ids), $(runs) runs"
sleep 0.6

# 2. Shift+Tab stays inside each modal: from the dialog, twice back is Cancel
#    (the foot's first button), seven times is once round the launch dialog's
#    five stops and again to Cancel; Enter there closes it. Leaving the dialog
#    would reach a card's delete button behind it.
for presses in 2 7; do
  click $(at cards.Alpha.launch)
  wait_overlay open "a click on cards.Alpha.launch opened nothing"
  sleep 0.8
  keys $(for _ in $(seq $presses); do printf 'shift+Tab '; done) Return
  wait_overlay closed
  [ "$(stored_ids)" = "$ids_all" ] && [ "$(runs)" -eq 0 ] ||
    failed "Shift+Tab $presses times and Enter in the launch dialog acted behind it: $(stored_ids), $(runs) runs"
  sleep 0.6
done
click $(at cards.Alpha.edit)
wait_overlay open "a click on cards.Alpha.edit opened nothing"
sleep 0.8
before=$(cat "$home/.morvane/profiles.json")
keys shift+Tab shift+Tab Return
wait_overlay closed
[ "$(cat "$home/.morvane/profiles.json")" = "$before" ] || failed "Shift+Tab twice and Enter in the editor changed the loadouts: $(stored_ids)"
sleep 0.6
click $(at settings)
wait_overlay open "a click on settings opened nothing"
sleep 0.8
# Its stops: Close, Dark, Light, three switches, "Check for updates"; six
# times back from the panel is Dark, the theme it has already.
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Return
sleep 0.5
overlay_open || failed "Shift+Tab six times and Enter in the settings panel closed it"
[ "$(stored_ids)" = "$ids_all" ] || failed "Shift+Tab and Enter in the settings panel acted behind it: $(stored_ids)"
click 1100 700
wait_overlay closed
sleep 0.6

# 3. Enter on a delete button, reached with Tab from its card: pressed twice,
#    then held (the key repeats), each deletes exactly one loadout.
click $(at cards.Alpha.heading)
keys Tab Tab Tab
xdotool key Return sleep 0.12 key Return
sleep 1.5
[ "$(stored_ids)" = "bravo charlie delta echo foxtrot" ] || failed "Enter twice on Alpha's delete button left: $(stored_ids)"
click $(at cards.Alpha.heading) # Bravo, in Alpha's place now
keys Tab Tab Tab
xdotool keydown Return sleep 1.5 keyup Return
sleep 1.5
[ "$(stored_ids)" = "charlie delta echo foxtrot" ] || failed "Enter held on Bravo's delete button left: $(stored_ids)"

# 4. Two quick clicks on the first two cards' delete buttons (Charlie's and
#    Delta's now): each deletes the one it was aimed at, not the card that
#    would have moved under the pointer.
xdotool mousemove --window "$window" $(at cards.Alpha.delete) click 1 sleep 0.4 \
  mousemove --window "$window" $(at cards.Bravo.delete) click 1
sleep 1.5
[ "$(stored_ids)" = "echo foxtrot" ] || failed "two clicks on Charlie's and Delta's delete buttons left: $(stored_ids)"

# 5. The keyboard scrolls in a small window.
xdotool mousemove --window "$window" 100 100
xdotool windowsize --sync "$window" 720 560
sleep 0.5
click 110 $((560 - 140)) # Health, as far above the bottom as at any height
wait_for_word 'Findings' 30 "500x300+220+0" || failed "the Health view did not show: $(tr '\n' ' ' <"$scratch/words")"
sleep 1.5
content=500x528+220+32
words "$content" >"$scratch/words"
grep -q ' weak-30$' "$scratch/words" && failed "the last finding shows before any scrolling"
keys End
sleep 0.5
wait_for_word 'weak-30' 10 "$content" || failed "End did not scroll the Health view to its last finding: $(tr '\n' ' ' <"$scratch/words")"
keys Home
sleep 0.5
wait_for_word 'Findings' 10 "$content" || failed "Home did not scroll the Health view back to its top"

click 110 140 # Skills
sleep 1
wait_for_word 'long-notes' 30 "$content" || failed "the Skills view shows no long-notes card: $(tr '\n' ' ' <"$scratch/words")"
read -r left top w h _ < <(grep -E ' long-notes$' "$scratch/words" | head -n1)
click $((left + w / 2)) $((top + h / 2))
wait_overlay open "a click on the long-notes card opened no popover"
sleep 0.8
words >"$scratch/words"
grep -Eqi ' path$' "$scratch/words" && failed "the popover's path shows before any scrolling"
keys End
sleep 0.5
wait_for_word '(PATH|Path)' 10 || failed "End did not scroll the popover to its path: $(tr '\n' ' ' <"$scratch/words")"
# Its one control is the close button: Shift+Tab twice and Enter closes it
# and opens nothing behind.
keys shift+Tab shift+Tab Return
wait_overlay closed
sleep 0.6
overlay_open && failed "Shift+Tab and Enter in the popover opened something behind it"

close_window
echo "window keys test: passed"
