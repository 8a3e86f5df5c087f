// The MCP view with the real, pinned `claude` (tools/agents, installed by
// scripts/setup), started in a project it does not trust where one server
// name is defined in all three scopes: the view shows exactly the five
// configured servers, with the endpoint, status and scope that `claude`
// printed, and nothing of the diagnostics it prints after the list.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { repoRoot, startApp } from '../harness.js';

const agentsBin = path.join(repoRoot, 'tools', 'agents', 'node_modules', '.bin');

describe('the MCP view with the real claude', () => {
  let app;
  let page;
  let scratch;
  before(async () => {
    assert.ok(existsSync(path.join(agentsBin, 'claude')), `no pinned claude in ${agentsBin}: run scripts/setup`);
    scratch = mkdtempSync(path.join(tmpdir(), 'morvane-e2e-mcp-'));
    const home = path.join(scratch, 'home');
    const project = path.join(home, 'work', 'proj');
    mkdirSync(path.join(project, '.git'), { recursive: true });
    writeFileSync(
      path.join(home, '.claude.json'),
      JSON.stringify({
        mcpServers: {
          github: { type: 'stdio', command: 'npx', args: ['-y', '@modelcontextprotocol/server-github'] },
          notes: { type: 'http', url: 'http://127.0.0.1:9/mcp' },
          dup: { type: 'stdio', command: 'echo', args: ['user'] },
        },
        projects: {
          [project]: {
            mcpServers: {
              dup: { type: 'stdio', command: 'echo', args: ['local'] },
              loc: { type: 'sse', url: 'http://127.0.0.1:9/sse' },
            },
          },
        },
      }),
    );
    writeFileSync(
      path.join(project, '.mcp.json'),
      JSON.stringify({ mcpServers: { dup: { command: 'echo', args: ['project'] }, proj: { command: 'true' } } }),
    );
    app = await startApp({
      home,
      cwd: project,
      claudeVersion: null,
      serverEnv: { PATH: [agentsBin, '/usr/bin', '/bin'].join(':') },
    });
    page = app.page;
    await page.goto(app.url);
  });
  after(async () => {
    await app?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  test('five cards, each as claude printed it, and the sidebar counts five', async () => {
    await page.getByText('MCPs', { exact: true }).click();
    const card = (name) => page.locator('.card', { has: page.locator('strong', { hasText: name, exact: true }) });
    await card('dup').waitFor({ timeout: 30000 });
    assert.deepEqual(await page.locator('.card:visible strong').allTextContents(), ['github', 'notes', 'dup', 'proj', 'loc']);
    const cases = [
      ['github', 'npx -y @modelcontextprotocol/server-github', 'user', ['stdio', 'unknown']],
      ['notes', 'http://127.0.0.1:9/mcp', 'user', ['HTTP', 'error']],
      ['dup', 'echo local', 'local', ['stdio', 'error']],
      ['proj', 'true', 'project', ['stdio', 'pending']],
      ['loc', 'http://127.0.0.1:9/sse', 'local', ['HTTP', 'error']],
    ];
    for (const [name, endpoint, scope, texts] of cases) {
      assert.equal(await card(name).locator('.endpoint').textContent(), endpoint, name);
      assert.equal(await card(name).locator('.card-top .badge').textContent(), scope, name);
      const meta = await card(name).locator('.meta').textContent();
      for (const t of texts) assert.ok(meta.includes(t), `${name}: ${t} in ${meta}`);
    }
    assert.equal(await page.locator('.entry', { hasText: 'MCPs' }).locator('.badge').textContent(), '5');
  });
});
