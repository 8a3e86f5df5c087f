// The keyboard in the real window (WebKitGTK under Xvfb with openbox, real
// XTest keys): Tab from the sidebar's Agent Starter entry reaches the first
// Launch in as many presses with 600 skills as with 20, and never lands on a
// card of the Skills view kept built out of sight (WebKitGTK keeps what
// `content-visibility` hides in its tab order, so the view must be inert).
//   node e2e/window/window_tab_test.js BUILD_DIR
import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startDisplay, startWindow } from './window.js';

const build = path.resolve(process.argv[2] ?? 'build');
const scratch = mkdtempSync(path.join(tmpdir(), 'morvane-window-tab-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const bin = path.join(scratch, 'bin');
mkdirSync(bin);
writeFileSync(path.join(bin, 'claude'), '#!/bin/sh\n[ "$1" = "--version" ] && echo "2.1.348 (Claude Code)"\nexit 0\n');
chmodSync(path.join(bin, 'claude'), 0o755);

function home(count) {
  const dir = path.join(scratch, `home-${count}`);
  for (let i = 0; i < count; i++) {
    const name = `skill-${String(i).padStart(3, '0')}`;
    mkdirSync(path.join(dir, '.claude', 'skills', name), { recursive: true });
    writeFileSync(path.join(dir, '.claude', 'skills', name, 'SKILL.md'), `---\nname: ${name}\ndescription: Keeps the notes of a project in order.\n---\n`);
  }
  return dir;
}

// Waits until the expression is true in the page; reloads at start may drop an answer.
async function until(app, expression, what) {
  for (let i = 0; i < 600; i++) {
    if (await app.page.evaluate(expression).catch(() => false)) return;
    await sleep(50);
  }
  throw new Error(`the window never ${what}`);
}

async function pressesToLaunch(display, count) {
  const app = await startWindow({ display, home: home(count), bin, program: path.join(build, 'morvane') });
  try {
    await until(app, `document.querySelector('.group-head .count')?.textContent === '${count} Skills'`, `listed ${count} skills`);
    const entry = `[...document.querySelectorAll('.sidebar button')].find((b) => b.textContent.trim() === 'Agent Starter')`;
    const [x, y] = await app.page.evaluate(`(() => { const r = ${entry}.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
    app.click(x, y);
    await until(app, `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Launch')`, 'showed a Launch');
    await app.page.evaluate(`${entry}.focus()`);
    for (let presses = 1; presses <= 80; presses++) {
      app.key('Tab');
      await sleep(60);
      const at = await app.page.evaluate(`({
        card: !!document.activeElement?.closest('.skill-card'),
        launch: document.activeElement?.textContent.trim() === 'Launch',
      })`);
      assert.equal(at.card, false, `Tab ${presses} with ${count} skills lands on a hidden skill card`);
      if (at.launch) return presses;
    }
    return null;
  } finally {
    await app.close();
  }
}

const display = await startDisplay();
try {
  const few = await pressesToLaunch(display.display, 20);
  assert.ok(few !== null && few < 20, `${few} presses with 20 skills`);
  const many = await pressesToLaunch(display.display, 600);
  assert.equal(many, few, `Tab presses to the first Launch: ${many} with 600 skills, ${few} with 20`);
  console.log(`window tab test: passed (${few} presses at 20 and at 600 skills)`);
} finally {
  display.close();
  rmSync(scratch, { recursive: true, force: true });
}
