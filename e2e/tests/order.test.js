// The profile commands the page sends are applied one at a time in the order sent,
// however many are out at once, while the catalogue reads run beside them.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startApp } from '../harness.js';
import { installFakeTerminal } from '../views-fixture.js';

describe('the order of profile commands', () => {
  let app;
  before(async () => {
    // A `claude` whose server list takes a while: the profile commands do not wait for it.
    app = await startApp({
      claudeScript:
        '#!/bin/sh\nif [ "$1" = mcp ]; then sleep 2; echo "No MCP servers configured."; exit 0; fi\n' +
        'echo "2.1.328 (Claude Code)"\n',
    });
    installFakeTerminal(app.env.PATH.split(':')[0], path.join(app.home, 'terminal-record'));
    await app.page.goto(app.url);
  });
  after(() => app.close());

  test('many saves and deletes sent at once leave exactly the expected file', async () => {
    const first = path.join(app.home, 'first');
    const second = path.join(app.home, 'second');
    mkdirSync(first);
    mkdirSync(second);
    const answers = await app.page.evaluate(
      ({ ids, first, second }) => {
        const loadout = (id, agent, workdir) => ({
          id, name: `Loadout ${id}`, note: '', agent, workdir, skills: [], mcps: [],
          model: null, effort: null, prompt: null, skipPerms: false, builtin: false,
        });
        const call = (cmd, args) => window.__MORVANE__.invoke(cmd, args).then((v) => ({ ok: v }), (e) => ({ err: e }));
        const sent = [call('list_mcp', {})];
        for (const [i, id] of ids.entries()) {
          sent.push(call('save_profile', { profile: loadout(id, 'claude', first) }));
          if (i % 3 === 0) sent.push(call('delete_profile', { id }));
        }
        // Saved again with another agent and folder, then launched straight away.
        sent.push(call('save_profile', { profile: loadout('p1', 'codex', second) }));
        sent.push(call('launch_agent', { id: 'p1', workdirOverride: null, confirmed: false }));
        return Promise.all(sent);
      },
      { ids: Array.from({ length: 24 }, (_, i) => `p${i}`), first, second },
    );
    assert.equal(answers.at(-1).ok, `codex launched in ${second}`);
    for (const a of answers) assert.ok('ok' in a, JSON.stringify(a));
    const stored = JSON.parse(readFileSync(path.join(app.home, '.morvane', 'profiles.json'), 'utf8'));
    const expected = Array.from({ length: 24 }, (_, i) => `p${i}`).filter((_, i) => i % 3 !== 0);
    assert.deepEqual(stored.map((p) => p.id), expected);
    assert.deepEqual([stored[0].agent, stored[0].workdir], ['codex', second]);
  });
});
