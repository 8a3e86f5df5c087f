// Another Morvane stopped while it holds the profiles file: the page's Save
// answers with that, the editor stays open with the edit, the list still
// loads, and once the holder is gone the same Save goes through.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startApp } from '../harness.js';

describe('a stopped instance holding the profiles file', () => {
  let app;
  let holder;
  before(async () => {
    app = await startApp();
    await app.page.goto(app.url);
    await app.page.getByText('Agent Starter', { exact: true }).click();
    await app.page.getByRole('heading', { name: 'Templates' }).waitFor();
  });
  after(() => {
    holder?.kill('SIGKILL');
    return app.close();
  });

  test('Save shows the holder, and succeeds once it is gone', async () => {
    const page = app.page;
    const lock = path.join(app.home, '.morvane', 'profiles.json.lock');
    mkdirSync(path.dirname(lock), { recursive: true });
    // One process that takes the lock and keeps it: the shell becomes the sleep.
    holder = spawn('sh', ['-c', 'exec 9>"$1" && flock 9 && exec sleep 600', 'sh', lock], {
      stdio: 'ignore',
    });
    for (let i = 0; spawnSync('flock', ['-n', lock, 'true']).status === 0; i++) {
      assert.ok(i < 200, 'the holder never took the lock');
      await new Promise((r) => setTimeout(r, 25));
    }
    process.kill(holder.pid, 'SIGSTOP');

    const card = page.locator('article', { has: page.getByRole('heading', { name: 'Debug', exact: true }) });
    await card.getByRole('button', { name: 'Duplicate' }).click();
    const editor = page.getByRole('dialog', { name: /Loadout$/ });
    await page.locator('#lo-name').fill('Kept edit');
    await editor.getByRole('button', { name: 'Save' }).click();
    const toast = page.getByRole('status');
    await toast
      .getByText(`Save failed: another Morvane is holding the profiles file (${lock}); try again once it is done`)
      .waitFor({ timeout: 20000 });
    assert.equal(await page.locator('#lo-name').inputValue(), 'Kept edit');
    // Reading needs no lock: the list answers while the holder is stopped.
    const listed = await app.invoke('list_profiles');
    assert.equal(listed.ok.length, 3);

    process.kill(holder.pid, 'SIGCONT');
    holder.kill('SIGKILL');
    await toast.getByRole('button', { name: 'Close' }).click();
    await editor.getByRole('button', { name: 'Save' }).click();
    await toast.getByText('Saved.').waitFor({ timeout: 20000 });
    await page.getByRole('heading', { name: 'Kept edit', exact: true }).waitFor();
  });
});
