#!/bin/sh
# The profile commands driven through morvane-invoke in a temporary home:
# their answers, exit codes and the profiles file they leave.
# Usage: invoke_profiles_test.sh path/to/morvane-invoke
set -u
. "$(dirname "$0")/invoke_check.sh"

# check_file CONTENT: the whole profiles file, byte for byte.
check_file() {
  got=$(cat "$home/.morvane/profiles.json"; printf x)
  if [ "$got" != "${1}x" ]; then
    printf 'FAIL: profiles.json\n  want: %s\n  got:  %s\n' "$1" "${got%x}"
    failures=$((failures + 1))
  fi
}

templates=$("$invoke" list_profiles)
case $templates in
  '[{"id":"tmpl-research",'*'{"id":"tmpl-frontend",'*'{"id":"tmpl-debug",'*'"builtin":true}]') ;;
  *) echo "FAIL: list_profiles without a file: $templates"; failures=$((failures + 1)) ;;
esac

check 1 '"profile not found: p"' delete_profile '{"id":"p"}'
[ -e "$home/.morvane" ] && { echo "FAIL: a delete created ~/.morvane"; failures=$((failures + 1)); }

check 0 null save_profile '{"profile":{"id":"p","name":"P","agent":"codex","model":""}}'
check_file '[
  {
    "id": "p",
    "name": "P",
    "note": "",
    "agent": "codex",
    "workdir": "",
    "skills": [],
    "mcps": [],
    "model": "",
    "effort": null,
    "prompt": null,
    "skipPerms": false,
    "builtin": false
  }
]'
check 0 "${templates%]},"'{"id":"p","name":"P","note":"","agent":"codex","workdir":"","skills":[],"mcps":[],"model":"","effort":null,"prompt":null,"skipPerms":false,"builtin":false}]' list_profiles

check 1 '"profile id is empty"' save_profile '{"profile":{"id":" ","name":"n","agent":"claude"}}'
check 1 '"unknown agent: Claude"' save_profile '{"profile":["q","Q","","Claude"]}'
check 1 '"invalid args `profile` for command `save_profile`: invalid type: integer `7`, expected struct Loadout"' \
  save_profile '{"profile":7}'
check 1 '"invalid args `profile` for command `save_profile`: missing field `agent`"' \
  save_profile '{"profile":{"id":"q","name":"Q"}}'
check 1 '"invalid args `profile` for command `save_profile`: command save_profile missing required key profile"' \
  save_profile
check 1 '"invalid args `id` for command `delete_profile`: command delete_profile missing required key id"' \
  delete_profile '{}'
check 1 '"invalid args `id` for command `delete_profile`: invalid type: null, expected a string"' \
  delete_profile '{"id":null}'

check 0 null delete_profile '{"id":"p"}'
check_file '[]'
check 0 "$templates" list_profiles

[ "$failures" = 0 ] && echo "all profile command checks passed"
exit "$failures"
