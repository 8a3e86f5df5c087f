#!/bin/sh
# The launcher script that launch_agent writes, run with the real, pinned
# `claude` and `codex` (tools/agents, installed by scripts/setup) first on
# PATH in a temporary home, for every argument form the launch builds: the
# agent must accept every argument and get as far as its login check. Needs
# no network and no login.
# Usage: real_agents_test.sh path/to/morvane-invoke path/to/agents/bin
set -u
. "$(dirname "$0")/invoke_check.sh"

agents=$(cd "$2" 2>/dev/null && pwd) || agents=$2
for agent in claude codex; do
  if [ ! -x "$agents/$agent" ]; then
    echo "FAIL: no $agent in $agents: scripts/setup installs the pinned agent CLIs there"
    exit 1
  fi
done

# A terminal that only notes the script it was asked to run; the test runs
# the script itself, with its input fed and every wait bounded.
bin=$home/bin
mkdir -p "$bin"
cat > "$bin/x-terminal-emulator" <<'TERM'
#!/bin/sh
printf '%s' "$3" > "$HOME/script-path"
TERM
chmod 700 "$bin/x-terminal-emulator"

# A plain folder, not a git work tree: codex exec refuses one unless told
# to skip that check.
work=$home/work
mkdir -p "$work"
# No login of any kind from the calling environment.
unset ANTHROPIC_API_KEY ANTHROPIC_AUTH_TOKEN CODEX_API_KEY OPENAI_API_KEY
# A skill and a server to isolate, so the skills root and the server file
# hold something.
mkdir -p "$home/.claude/skills/notes"
printf -- '---\nname: notes\ndescription: Keeps notes when asked to.\n---\nBody\n' \
  > "$home/.claude/skills/notes/SKILL.md"
printf '{"mcpServers": {"quiet": {"type": "stdio", "command": "true"}}}' > "$home/.claude.json"
skill='{"name":"notes","scope":"personal","plugin":null,"path":"'$home'/.claude/skills/notes"}'
server='{"name":"quiet","scope":"user","sourcePath":""}'
# claude refuses to skip permissions for root unless it is told it runs in
# a sandbox, which a throwaway test home is.
[ "$(id -u)" -eq 0 ] && export IS_SANDBOX=1

# run_form LABEL SIGN LOADOUT_FIELDS: saves and launches a loadout with the
# fields, runs the written script with two lines of input (a prompt for an
# agent that reads one from its input, then Enter for the script's pause)
# and expects SIGN in what it printed, no complaint about an argument, and
# the run directory removed at the end.
run_form() {
  label=$1 sign=$2 fields=$3
  rm -f "$home/script-path"
  profile='{"profile":{"id":"form","name":"Form","workdir":"'$work'",'$fields'}}'
  out=$(PATH="$bin:$PATH" "$invoke" save_profile "$profile" &&
        PATH="$bin:$PATH" "$invoke" launch_agent '{"id":"form","confirmed":true}')
  # The terminal starts on its own: wait for it, at most 10 s.
  tries=0
  while [ ! -s "$home/script-path" ] && [ "$tries" -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if [ ! -s "$home/script-path" ]; then
    echo "FAIL: $label: no launch: $out"
    failures=$((failures + 1))
    return
  fi
  script=$(cat "$home/script-path")
  printed=$(printf 'Say hello.\n\n' | (cd "$work" && PATH="$agents:$PATH" timeout 60 /bin/sh "$script" 2>&1))
  rc=$?
  problem=
  case $printed in
    *"unknown option"* | *"unexpected argument"* | *"error: "* | *"Unknown --"*)
      problem="a complaint about an argument" ;;
    *"$sign"*) ;;
    *) problem="no \"$sign\"" ;;
  esac
  [ "$rc" -eq 124 ] && problem="no end within 60 s"
  [ -e "$(dirname "$(dirname "$script")")" ] && problem="${problem:-the run directory is left}"
  if [ -n "$problem" ]; then
    printf 'FAIL: %s: %s\n%s\n' "$label" "$problem" "$printed"
    failures=$((failures + 1))
  fi
}

claude_out='Not logged in'
run_form "claude" "$claude_out" '"agent":"claude"'
run_form "claude, model and effort" "$claude_out" '"agent":"claude","model":"opus","effort":"high"'
run_form "claude, prompt" "$claude_out" '"agent":"claude","prompt":"Say hello."'
run_form "claude, skip permissions" "$claude_out" '"agent":"claude","skipPerms":true'
run_form "claude, skill, server and everything" "$claude_out" \
  '"agent":"claude","skills":['"$skill"'],"mcps":['"$server"'],"model":"opus","effort":"high","prompt":"Say hello.","skipPerms":true'
# A prompt that begins with "-" is still a prompt, not an option.
run_form "claude, bulleted prompt" "$claude_out" '"agent":"claude","prompt":"- fix the README\n- add a test"'

# A user who logs in through ~/.claude/settings.json keeps that way in the
# run: the key helper's key is used, and the settings' env sends claude to a
# closed local port, so it gets past the login check to a refused connection.
printf '#!/bin/sh\necho sk-ant-api03-helper-key\n' > "$home/key-helper"
chmod 700 "$home/key-helper"
printf '{"apiKeyHelper": "%s", "env": {"ANTHROPIC_BASE_URL": "http://127.0.0.1:9", "CLAUDE_CODE_MAX_RETRIES": "0"}}' \
  "$home/key-helper" > "$home/.claude/settings.json"
run_form "claude, login through the user's settings" "Connection refused" \
  '"agent":"claude","prompt":"Say hello."'
rm "$home/.claude/settings.json"

codex_out='Error: Not logged in.'
# Without a terminal the interactive codex stops here, which it prints only
# once every argument has parsed (an unknown one stops it before).
codex_tui='Error: stdin is not a terminal'
run_form "codex" "$codex_tui" '"agent":"codex"'
run_form "codex, model" "$codex_tui" '"agent":"codex","model":"gpt-5"'
run_form "codex, skip permissions" "$codex_tui" '"agent":"codex","skipPerms":true'
run_form "codex, prompt" "$codex_out" '"agent":"codex","prompt":"Say hello."'
run_form "codex, model, prompt and skip permissions" "$codex_out" \
  '"agent":"codex","model":"gpt-5","prompt":"Say hello.","skipPerms":true'
run_form "codex, bulleted prompt" "$codex_out" '"agent":"codex","prompt":"- fix the README"'

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all argument forms reach the login check"
