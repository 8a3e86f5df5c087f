# Shared by the invoke_*_test.sh scripts, sourced after `set -u` with the
# path of morvane-invoke as $1: a temporary home that HOME points at, and
# `check` to compare one call's exit code and answer.

invoke=$1
[ -x "$invoke" ] || { echo "FAIL: no program at $invoke"; exit 1; }
# Scripts may run the commands from another directory: make the path absolute.
invoke=$(cd "$(dirname "$invoke")" && pwd)/$(basename "$invoke")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset USERPROFILE
failures=0

# check EXIT ANSWER NAME [ARGS]
check() {
  want_rc=$1 want=$2
  shift 2
  got=$("$invoke" "$@")
  rc=$?
  if [ "$rc" != "$want_rc" ] || [ "$got" != "$want" ]; then
    printf 'FAIL: %s\n  want (%s): %s\n  got  (%s): %s\n' "$*" "$want_rc" "$want" "$rc" "$got"
    failures=$((failures + 1))
  fi
}
