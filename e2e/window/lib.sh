# shellcheck shell=bash
# The library of the window scripts (sourced): a scratch directory removed at
# exit (kept when KEEP is set), and from the files beside it the fixture home
# and the fake `claude` (fixture.sh), the display and the window (display.sh),
# and what the window shows (screen.sh). The caller defines `failed MESSAGE`
# and, for the program's own window, `build` (the build directory).
# MORVANE_TRACE=1 traces every command of the script.

if [ -n "${MORVANE_TRACE:-}" ]; then set -x; fi
window_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_dir=$(dirname "$window_lib")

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

# shellcheck source=fixture.sh
. "$window_lib/fixture.sh"
# shellcheck source=display.sh
. "$window_lib/display.sh"
# shellcheck source=screen.sh
. "$window_lib/screen.sh"
