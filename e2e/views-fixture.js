// A fixture home for the views' browser tests: the public skills as personal
// skills and again as a plugin, a fat skill and a weak one, a `claude` that
// lists a few servers, a project directory holding CLAUDE.md, and fake
// `x-terminal-emulator` and `codex` programs so a launch starts nothing real.
import { chmodSync, cpSync, existsSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { repoRoot } from './harness.js';

// The public skills live beside the repository, never in it; a checkout without
// them gets stand-ins of the same names, so the tests read the same either way.
// A test about the public skills' own content skips there (realSkillsMissing).
const realSkills =
  process.env.MORVANE_REAL_SKILLS ?? path.resolve(repoRoot, '../shared/fixtures/real-skills');
export const realSkillsMissing = existsSync(realSkills)
  ? false
  : `needs the public skills in ${realSkills} (beside the checkout, or set MORVANE_REAL_SKILLS); absent here`;
export const realSkillNames = [
  'algorithmic-art', 'brand-guidelines', 'canvas-design', 'claude-api', 'frontend-design', 'internal-comms',
  'mcp-builder', 'skill-creator', 'slack-gif-creator', 'theme-factory', 'web-artifacts-builder', 'webapp-testing',
];
export const pluginSkillNames = ['canvas-design', 'mcp-builder', 'skill-creator', 'theme-factory'];

// What the fake `claude mcp list` prints: a progress line, then one line per server.
const mcpList = [
  'Checking MCP server health...',
  '',
  'github: npx -y @modelcontextprotocol/server-github - ✓ Connected',
  'linear: https://mcp.linear.app/mcp (HTTP) - ! Needs authentication',
  'plugin:figma:figma: http://127.0.0.1:3845/mcp (HTTP) - ✗ Failed to connect',
  'claude.ai Gmail: https://gmail.mcp.claude.com/mcp (HTTP) - ✓ Connected',
].join('\n');

export const claudeScript =
  '#!/bin/sh\n' +
  `if [ "$1" = "--version" ]; then echo '2.1.328 (Claude Code)'; exit 0; fi\n` +
  `if [ "$1" = "mcp" ] && [ "$2" = "list" ]; then cat <<'EOF'\n${mcpList}\nEOF\nexit 0; fi\nexit 1\n`;

function skill(root, name, description, extra = {}) {
  const dir = path.join(root, name);
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, 'SKILL.md'), `---\nname: ${name}\ndescription: ${description}\n---\n\n# ${name}\n`);
  for (const [file, body] of Object.entries(extra)) writeFileSync(path.join(dir, file), body);
}

/** Builds the fixture home; answers the home and the project directory. */
export function makeFixtureHome() {
  const base = mkdtempSync(path.join(tmpdir(), 'morvane-views-'));
  const home = path.join(base, 'home');
  const personal = path.join(home, '.claude', 'skills');
  const source = realSkillsMissing ? path.join(base, 'stand-ins') : realSkills;
  if (realSkillsMissing) {
    for (const name of realSkillNames) {
      skill(source, name, `Stands in for the public ${name} skill when a task calls for ${name.replace(/-/g, ' ')} work.`);
    }
  }
  for (const name of realSkillNames) cpSync(path.join(source, name), path.join(personal, name), { recursive: true });
  skill(personal, 'weak-one', 'Helps.');
  // The skills the Research template names, so a copy of it can be launched.
  skill(personal, 'deep-research', 'Researches a question across sources and writes a cited report when asked to dig deep.');
  skill(personal, 'consult-codex', 'Asks codex for a second opinion on a plan or a diff before it is accepted.');
  skill(personal, 'fat-assets', 'Bundles the brand image assets for slides and documents when a deck needs them.', {
    'assets.bin': Buffer.alloc(1_100_000, 7),
  });

  const pluginDir = path.join(home, 'plugins', 'toolkit');
  for (const name of pluginSkillNames) {
    cpSync(path.join(source, name), path.join(pluginDir, 'skills', name), { recursive: true });
  }
  mkdirSync(path.join(home, '.claude', 'plugins'), { recursive: true });
  writeFileSync(
    path.join(home, '.claude', 'plugins', 'installed_plugins.json'),
    JSON.stringify({ version: 2, plugins: { 'toolkit@market': [{ installPath: pluginDir }] } }),
  );
  writeFileSync(
    path.join(home, '.claude.json'),
    JSON.stringify({
      mcpServers: {
        github: { command: 'npx', args: ['-y', '@modelcontextprotocol/server-github'] },
        linear: { type: 'http', url: 'https://mcp.linear.app/mcp' },
        // Configured but not listed by `claude mcp list`: no picker offers it, a launch resolves it.
        'microsoft-learn': { type: 'http', url: 'https://learn.microsoft.com/api/mcp' },
      },
    }),
  );

  const project = path.join(base, 'project');
  mkdirSync(project, { recursive: true });
  writeFileSync(path.join(project, 'CLAUDE.md'), '# Project notes\n');
  return { home, project };
}

/**
 * Puts a fake terminal and a fake `codex` into the directory first on PATH.
 * The terminal writes its working directory and its arguments, one a line,
 * to `record`, and runs nothing.
 */
export function installFakeTerminal(binDir, record) {
  const terminal = path.join(binDir, 'x-terminal-emulator');
  writeFileSync(terminal, `#!/bin/sh\n{ pwd; for a in "$@"; do printf '%s\\n' "$a"; done; } > '${record}'\n`);
  chmodSync(terminal, 0o755);
  const codex = path.join(binDir, 'codex');
  writeFileSync(codex, '#!/bin/sh\nexit 0\n');
  chmodSync(codex, 0o755);
}
