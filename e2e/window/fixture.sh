# shellcheck shell=bash
# The world a window test's program sees (part of lib.sh): a home of its own,
# a PATH that finds the fake `claude` first, skills and loadouts.

# Points HOME at $scratch/home (kept in `home`) and makes $scratch/bin, which
# comes first on a PATH of the system's folders, and $scratch/work, a working
# folder for loadouts. The XDG folders are unset, so the web view keeps the
# page's local storage (its settings) in the fixture home and not in the
# developer's own, and no desktop's GTK settings reach the window.
fixture_env() {
  home="$scratch/home"
  mkdir -p "$home" "$scratch/bin" "$scratch/work"
  export HOME="$home" PATH="$scratch/bin:/usr/bin:/bin" LANG=C.UTF-8
  unset USERPROFILE WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
}

# fake_claude [--delay SECS] [--hold] [--list TEXT]: writes $scratch/bin/claude,
# which answers `--version` at once and `mcp list` with TEXT (by default what
# the real one says with no servers) after SECS seconds (default 0). With
# --hold it then also waits while the scratch directory exists, at most 120 s
# more: a test busy for longer than the delay still runs while the list is
# being read, and the fake ends with the test.
fake_claude() {
  local delay=0 hold=0 list='No MCP servers configured. Use `claude mcp add` to add a server.'
  while [ $# -gt 0 ]; do
    case $1 in
      --delay) delay=$2; shift 2 ;;
      --hold) hold=1; shift ;;
      --list) list=$2; shift 2 ;;
      *) failed "fake_claude: unknown option $1" ;;
    esac
  done
  mkdir -p "$scratch/bin"
  {
    printf '#!/bin/sh\n'
    printf 'if [ "$1" = "--version" ]; then echo "2.1.348 (Claude Code)"; exit 0; fi\n'
    printf 'if [ "$1" = "mcp" ]; then\n'
    printf '  sleep %s\n' "$delay"
    if [ "$hold" = 1 ]; then
      printf '  i=0\n'
      printf '  while [ -d %q ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i + 1)); done\n' "$scratch"
    fi
    # The text in single quotes, each of its own quotes written as '\''.
    printf '  printf "%%s\\n" '"'%s'"'\n' "${list//\'/\'\\\'\'}"
    printf '  exit 0\nfi\nexit 1\n'
  } >"$scratch/bin/claude"
  chmod +x "$scratch/bin/claude"
}

# add_skill HOME NAME DESCRIPTION [BODY]: a personal skill of HOME whose
# SKILL.md holds the name and description, then BODY.
add_skill() {
  mkdir -p "$1/.claude/skills/$2"
  printf -- '---\nname: %s\ndescription: %s\n---\n%s' "$2" "$3" "${4:-}" >"$1/.claude/skills/$2/SKILL.md"
}

# save_loadouts NAME…: own claude loadouts in $scratch/work, saved through the
# program's own command; the id is the name in lower case.
save_loadouts() {
  local name id
  for name in "$@"; do
    id=$(echo "$name" | tr A-Z a-z)
    "$build/morvane-invoke" save_profile "{\"profile\":{\"id\":\"$id\",\"name\":\"$name\",\"note\":\"\",\"agent\":\"claude\",\"workdir\":\"$scratch/work\",\"skills\":[],\"mcps\":[],\"model\":null,\"effort\":null,\"prompt\":null,\"skipPerms\":false,\"builtin\":false}}" >/dev/null
  done
}

# The ids of the stored loadouts, in their order, space-separated.
stored_ids() { node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1])).map((p) => p.id).join(" "))' "$HOME/.morvane/profiles.json"; }
