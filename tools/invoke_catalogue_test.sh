#!/bin/sh
# The catalogue commands driven through morvane-invoke in a temporary home,
# with a `claude` of the test's own first on PATH.
# Usage: invoke_catalogue_test.sh path/to/morvane-invoke
set -u
. "$(dirname "$0")/invoke_check.sh"

mkdir -p "$home/bin" "$home/proj/.git" "$home/.claude/skills/notes" "$home/proj/.claude/skills/notes"
cat > "$home/bin/claude" <<'SH'
#!/bin/sh
case "$*" in
  --version) echo '2.1.0 (Claude Code)' ;;
  'mcp list') printf 'Checking MCP server health\342\200\246\n\nfiles: npx -y files - \342\234\223 Connected\nweb: https://h/mcp (HTTP) - ! Needs authentication\n' ;;
esac
SH
chmod 755 "$home/bin/claude"
printf '{"mcpServers": {"files": {}}}' > "$home/.claude.json"
printf '{"mcpServers": {"web": {}}}' > "$home/proj/.mcp.json"
for root in "$home/.claude/skills/notes" "$home/proj/.claude/skills/notes"; do
  printf -- '---\nname: notes\ndescription: Notes\n---\n' > "$root/SKILL.md"
done
cd "$home/proj" || exit 1
original_path=$PATH
PATH="$home/bin:$original_path"

check 0 '"2.1.0 (Claude Code)"' claude_version '{"ignored":1}'
check 0 '[{"name":"files","endpoint":"npx -y files","transport":"stdio","status":"connected","managed":false,"scope":"user","tools":null},{"name":"web","endpoint":"https://h/mcp","transport":"http","status":"needs-auth","managed":false,"scope":"project","tools":null}]' list_mcp
check 0 '[{"severity":"crit","title":"Skill name collision — notes","detail":"Defined in 2 scopes (personal, project). '"'project'"' wins, the rest are ignored.","fix":"inspect"},{"severity":"warn","title":"Weak description — notes","detail":"\"Notes\" — too short / no trigger terms. Skill may never auto-fire.","fix":"open linter"},{"severity":"warn","title":"Weak description — notes","detail":"\"Notes\" — too short / no trigger terms. Skill may never auto-fire.","fix":"open linter"}]' health_check
check 1 '"Command list_MCP not found"' list_MCP

# Without a `claude` anywhere on PATH.
PATH="$home/empty"
check 0 '"not found"' claude_version
check 0 '[]' list_mcp
PATH=$original_path

[ "$failures" = 0 ] && echo "all catalogue command checks passed"
exit "$failures"
