#!/bin/sh
# An interactive launch with the real, pinned `claude` (tools/agents) in a
# terminal of its own (tmux): the launcher script says what claude will ask
# about the run's skills folder, claude asks it, and once answered as the
# script says, claude's /skills lists exactly the loadout's skills beside
# the working directory's own. Needs no network: a dummy API key that the
# home's ~/.claude.json has approved gets claude to its screens offline.
# Usage: real_claude_skills_test.sh path/to/morvane-invoke path/to/agents/bin
set -u
. "$(dirname "$0")/invoke_check.sh"

agents=$(cd "$2" 2>/dev/null && pwd) || agents=$2
[ -x "$agents/claude" ] ||
  { echo "FAIL: no claude in $agents: scripts/setup installs the pinned agent CLIs there"; exit 1; }
command -v tmux >/dev/null || { echo "FAIL: no tmux: scripts/setup installs it"; exit 1; }

session=morvane-skills-$$
trap 'tmux kill-session -t "$session" 2>/dev/null; rm -rf "$home"' EXIT

key=sk-ant-api03-$(printf '%095d' 0)-AAAAAAAA
work=$home/work
bin=$home/bin
mkdir -p "$bin" "$work/.claude/skills/own"
# Onboarding done, the key approved, and the working directory trusted, so
# the only question left is the one about the skills folder.
printf '{"hasCompletedOnboarding": true, "customApiKeyResponses": {"approved": ["%s"], "rejected": []},
  "projects": {"%s": {"hasTrustDialogAccepted": true}}}' \
  "$(printf '%s' "$key" | tail -c 20)" "$work" > "$home/.claude.json"
skill_file() {
  mkdir -p "$1"
  printf -- '---\nname: %s\ndescription: The %s skill, used when asked to.\n---\nBody\n' "$2" "$2" \
    > "$1/SKILL.md"
}
skill_file "$home/.claude/skills/alpha" alpha
skill_file "$home/.claude/skills/beta" beta
skill_file "$home/.claude/skills/unchosen" unchosen
skill_file "$work/.claude/skills/own" own
cat > "$bin/x-terminal-emulator" <<'TERM'
#!/bin/sh
printf '%s' "$3" > "$HOME/script-path"
TERM
chmod 700 "$bin/x-terminal-emulator"

ref() { printf '{"name":"%s","scope":"personal","plugin":null,"path":"%s"}' "$1" "$home/.claude/skills/$1"; }
profile='{"profile":{"id":"two","name":"Two","workdir":"'$work'","agent":"claude","skills":['"$(ref alpha),$(ref beta)"']}}'
out=$(PATH="$bin:$PATH" "$invoke" save_profile "$profile" >/dev/null &&
      PATH="$bin:$PATH" "$invoke" launch_agent '{"id":"two","confirmed":false}')
[ "$out" = "\"claude launched in $work\"" ] || { echo "FAIL: launch: $out"; exit 1; }
tries=0
while [ ! -s "$home/script-path" ] && [ "$tries" -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
script=$(cat "$home/script-path")

tmux new-session -d -s "$session" -x 200 -y 60 \
  "cd '$work' && env HOME='$home' PATH='$agents:$PATH' ANTHROPIC_API_KEY='$key' /bin/sh '$script'; sleep 600"
screen() { tmux capture-pane -p -J -S - -t "$session"; }
# wait_for TEXT SECONDS: polls the terminal's whole history for TEXT.
wait_for() {
  i=0
  while [ "$i" -lt "$(($2 * 5))" ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.2
    i=$((i + 1))
  done
  printf 'FAIL: no "%s" within %s s; the terminal shows:\n%s\n' "$1" "$2" "$(screen)"
  exit 1
}

wait_for 'This loadout'"'"'s 2 skills are in' 10
wait_for 'answer "Yes, add it" to load them' 1
wait_for 'Adding a new directory' 90
wait_for 'Yes, add it' 5
# The question takes keys only once it is drawn whole and settled: move
# the mark to "Yes, add it" and press Enter until the question is gone, for
# up to a minute on a busy machine.
visible() { tmux capture-pane -p -J -t "$session" | grep -v '^ *$'; }
i=0
while visible | grep -qF 'Adding a new directory'; do
  [ "$i" -lt 60 ] || { printf 'FAIL: the answer cannot be given:\n%s\n' "$(screen)"; exit 1; }
  if visible | grep -qF '❯ Yes, add it'; then
    tmux send-keys -t "$session" Enter
  else
    tmux send-keys -t "$session" Down
  fi
  sleep 1
  i=$((i + 1))
done
wait_for '? for shortcuts' 30
tmux send-keys -t "$session" -l '/skills'
sleep 1
tmux send-keys -t "$session" Enter
wait_for 'skills' 10
wait_for 'beta' 15
sleep 1
listed=$(screen | sed -n '/❯ \/skills/,$p')
for name in alpha beta own; do
  printf '%s\n' "$listed" | grep -qw -- "$name" ||
    { printf 'FAIL: /skills does not list %s:\n%s\n' "$name" "$listed"; failures=$((failures + 1)); }
done
if printf '%s\n' "$listed" | grep -qw unchosen; then
  printf 'FAIL: /skills lists a skill the loadout did not choose:\n%s\n' "$listed"
  failures=$((failures + 1))
fi
printf '%s\n' "$listed" | grep -q '3 skills' ||
  { printf 'FAIL: /skills does not count 3 skills:\n%s\n' "$listed"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || exit 1
echo "an interactive claude answered as the script says has exactly the chosen skills"
