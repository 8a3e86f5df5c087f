// Scrolling in chromium against the real back end, in a small window: each
// view opens at its top while Skills keeps its own place, the keyboard scrolls
// the content column and a popover's body from wherever the focus is, and in
// List density the names take the row's free width.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startApp } from '../harness.js';

const COUNT = 60;
// Names longer than a 720 px window leaves beside a List row's figures.
const names = Array.from({ length: COUNT }, (_, i) => `notes-in-order-${String(i).padStart(2, '0')}`);

describe('scrolling in a 720 x 560 window', () => {
  let app;
  let page;
  before(async () => {
    app = await startApp();
    names.forEach((name, i) => {
      const dir = path.join(app.home, '.claude', 'skills', name);
      mkdirSync(dir, { recursive: true });
      // Every other one weak, so Health has a long list; the first with a description long
      // enough to push its popover's Path field below the window.
      const description = i === 0 ? 'Keeps the notes of a project in order, one line at a time. '.repeat(30) : i % 2 ? 'Helps.' : `Use when ${name} work is due.`;
      writeFileSync(path.join(dir, 'SKILL.md'), `---\nname: ${name}\ndescription: ${description}\n---\n`);
    });
    page = app.page;
    await page.setViewportSize({ width: 720, height: 560 });
    await page.goto(app.url);
    await page.waitForFunction((n) => document.querySelectorAll('.skill-card').length === n, COUNT);
  });
  after(() => app.close());

  const column = () => page.locator('main.content');
  const top = () => column().evaluate((c) => c.scrollTop);
  const entry = (name) => page.getByRole('button', { name: new RegExp(`^${name}`) });
  const settle = () => page.waitForTimeout(200);

  test('every view opens at its top, and Skills again where it was left', async () => {
    await column().evaluate((c) => (c.scrollTop = 2400));
    await settle();
    const skillsTop = await top();
    assert.ok(skillsTop > 2000, `the Skills view scrolled to ${skillsTop}`);
    for (const view of ['Health', 'MCPs', 'Agent Starter']) {
      await entry(view).click();
      await settle();
      assert.equal(await top(), 0, `${view} opens at its top`);
      await column().evaluate((c) => (c.scrollTop = 300));
    }
    await entry('Skills').click();
    await settle();
    assert.equal(await top(), skillsTop);
  });

  test('the keyboard scrolls the content column with the focus in the sidebar', async () => {
    await entry('Health').click();
    await page.getByText('Findings', { exact: true }).waitFor();
    await settle();
    assert.equal(await page.evaluate(() => document.activeElement?.textContent?.trim().startsWith('Health')), true);
    const steps = [];
    for (const key of ['PageDown', 'ArrowDown', 'End', 'PageUp', 'Home']) {
      await page.keyboard.press(key);
      await settle();
      steps.push([key, await top()]);
    }
    const [max, page1] = await column().evaluate((c) => [c.scrollHeight - c.clientHeight, c.clientHeight - 40]);
    assert.deepEqual(steps, [['PageDown', page1], ['ArrowDown', page1 + 40], ['End', max], ['PageUp', max - page1], ['Home', 0]]);
    // The last finding can be reached.
    await page.keyboard.press('End');
    await settle();
    const last = page.locator('.finding').last();
    const [box, screen] = [await last.boundingBox(), page.viewportSize()];
    assert.ok(box.y + box.height <= screen.height, `the last finding ends at ${box.y + box.height}`);
  });

  test("the keyboard scrolls a skill popover's body down to its path", async () => {
    await entry('Skills').click();
    await column().evaluate((c) => (c.scrollTop = 0));
    await page.locator('.skill-card', { hasText: 'notes-in-order-00' }).click();
    const dialog = page.getByRole('dialog', { name: 'notes-in-order-00' });
    await dialog.waitFor();
    await page.waitForTimeout(500);
    const path = dialog.locator('.path');
    const bottom = async () => {
      const b = await path.boundingBox();
      return b.y + b.height;
    };
    assert.ok((await bottom()) > 560, 'the path starts out of sight');
    for (let i = 0; i < 12 && (await bottom()) > 560; i++) await page.keyboard.press('PageDown');
    assert.ok((await bottom()) <= 560, `the path ends at ${await bottom()}`);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
  });

  test('in List density the names take the free width', async () => {
    await page.getByRole('button', { name: 'List', exact: true }).click();
    await settle();
    const rows = await page.evaluate(() =>
      [...document.querySelectorAll('.skill-card.list')].slice(0, 15).map((card) => {
        const name = card.querySelector('strong');
        return { name: name.textContent, cut: name.scrollWidth > name.clientWidth, width: name.clientWidth };
      }),
    );
    assert.deepEqual(rows.filter((r) => r.cut), [], 'no name is cut that fits the row');
    await page.getByRole('button', { name: 'Cards', exact: true }).click();
  });
});
