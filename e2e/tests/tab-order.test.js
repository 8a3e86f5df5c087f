// The keyboard's way from the sidebar to the Agent Starter's first Launch
// takes as many presses with 600 skills as with 20: the Skills view, kept
// built while another view shows, is out of the tab order.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { startApp } from '../harness.js';

function writeSkills(home, count) {
  for (let i = 0; i < count; i++) {
    const name = `skill-${String(i).padStart(3, '0')}`;
    const dir = path.join(home, '.claude', 'skills', name);
    mkdirSync(dir, { recursive: true });
    writeFileSync(path.join(dir, 'SKILL.md'), `---\nname: ${name}\ndescription: Keeps the notes of a project in order.\n---\n`);
  }
}

// Presses Tab from the sidebar's Agent Starter entry until the first Launch
// has the focus; the number of presses, or null past 80.
async function pressesToLaunch(count) {
  const app = await startApp();
  try {
    writeSkills(app.home, count);
    const { page } = app;
    await page.goto(app.url);
    await page.getByText(`${count} Skills`, { exact: true }).waitFor();
    const entry = page.getByRole('button', { name: 'Agent Starter' });
    await entry.click();
    const launch = page.getByRole('button', { name: 'Launch', exact: true }).first();
    await launch.waitFor();
    await entry.focus();
    for (let presses = 1; presses <= 80; presses++) {
      await page.keyboard.press('Tab');
      const at = await page.evaluate(() => ({
        card: !!document.activeElement?.closest('.skill-card'),
        launch: document.activeElement?.textContent.trim() === 'Launch',
      }));
      assert.equal(at.card, false, `Tab ${presses} with ${count} skills lands on a skill card`);
      if (at.launch) return presses;
    }
    return null;
  } finally {
    await app.close();
  }
}

test('Tab from the sidebar reaches the first Launch in the same number of presses at 20 and at 600 skills', async () => {
  const few = await pressesToLaunch(20);
  assert.ok(few !== null && few < 20, `${few} presses with 20 skills`);
  assert.equal(await pressesToLaunch(600), few);
});
