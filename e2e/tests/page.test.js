// The page's look in chromium (the Windows web view's engine): the blurred
// overlay backdrops, the content column that scrolls below the title bar
// with the palette's scrollbar, the one-line footer, the stored theme on the
// root element before anything is drawn, and keyboard focus in the dialogs.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startApp } from '../harness.js';

const LONG_VERSION = '2.1.348 (Claude Code)';

// Enough skills that the Skills view is taller than the window.
function skills(home, count) {
  for (let i = 0; i < count; i++) {
    const name = `skill-${String(i).padStart(2, '0')}`;
    const dir = path.join(home, '.claude/skills', name);
    mkdirSync(dir, { recursive: true });
    writeFileSync(path.join(dir, 'SKILL.md'), `---\nname: ${name}\ndescription: Use when a task needs ${name} work done carefully and in order.\n---\n`);
  }
}

describe('the page on chromium', () => {
  let app;
  let page;
  before(async () => {
    app = await startApp({ claudeVersion: LONG_VERSION, scrollbars: true });
    skills(app.home, 40);
    page = app.page;
    await page.goto(app.url);
    await page.getByText('40 Skills', { exact: true }).waitFor();
    await page.locator('.skill-card').first().waitFor();
  });
  after(() => app.close());

  test('popover and modal backdrops blur what lies behind', async () => {
    await page.getByRole('button', { name: 'Settings' }).click();
    const backdrop = page.locator('.pop-backdrop');
    await backdrop.waitFor();
    assert.equal(await backdrop.evaluate((e) => getComputedStyle(e).backdropFilter), 'blur(4px)');
    await page.getByRole('dialog').getByRole('button', { name: 'Close' }).click();
    // WebKitGTK reads the prefixed form: the served stylesheet keeps both for the modal backdrop too.
    const sheets = await page.evaluate(() => [...document.styleSheets].map((s) => s.href).filter(Boolean));
    const css = (await Promise.all(sheets.map((h) => fetch(h).then((r) => r.text())))).join('\n');
    for (const selector of ['.pop-backdrop', '.backdrop']) {
      const rule = new RegExp(`(^|})${selector.replace('.', '\\.')}\\{([^}]*)\\}`).exec(css)?.[2] ?? '';
      assert.match(rule, /(^|;)backdrop-filter:blur\(4px\)/, selector);
      assert.match(rule, /-webkit-backdrop-filter:blur\(4px\)/, selector);
    }
  });

  test('the content column scrolls below the title bar; the document never scrolls', async () => {
    const layout = await page.evaluate(() => {
      const content = document.querySelector('main.content');
      const doc = document.scrollingElement;
      return {
        top: content.getBoundingClientRect().top,
        bottom: content.getBoundingClientRect().bottom,
        overflows: content.scrollHeight > content.clientHeight,
        docOverflow: doc.scrollHeight - doc.clientHeight,
        bar: content.offsetWidth - content.clientWidth,
        heading: document.querySelector('.page-head h1').getBoundingClientRect().top,
      };
    });
    assert.deepEqual(
      [layout.top, layout.bottom, layout.overflows, layout.docOverflow, layout.bar],
      [32, 820, true, 0, 12],
    );
    assert.ok(layout.heading >= 38, `the heading starts at ${layout.heading}`);
    // The wheel scrolls the column; the title bar's strip stays clear of content.
    await page.mouse.move(700, 500);
    await page.mouse.wheel(0, 600);
    await page.waitForFunction(() => document.querySelector('main.content').scrollTop > 0);
    const under = await page.evaluate(() => document.elementsFromPoint(700, 20).map((e) => e.className));
    assert.ok(!under.some((c) => /card|page-head|content/.test(String(c))), under.join(' | '));
    assert.equal(await page.evaluate(() => window.scrollY), 0);
  });

  test('the scrollbar is the palette\'s: a --line-hi thumb, --accent-line on hover', async () => {
    const pixel = async (x, y) => {
      const shot = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
      const probe = await app.browser.newPage();
      const rgb = await probe.evaluate(async (b64) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + b64;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = c.height = 1;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return [...g.getImageData(0, 0, 1, 1).data.slice(0, 3)];
      }, shot.toString('base64'));
      await probe.close();
      return rgb;
    };
    const thumb = await page.evaluate(() => {
      const c = document.querySelector('main.content');
      const r = c.getBoundingClientRect();
      const y = r.top + (c.scrollTop / c.scrollHeight) * c.clientHeight + 20;
      return { x: Math.round(r.right - 6), y: Math.round(y) };
    });
    assert.deepEqual(await pixel(thumb.x, thumb.y), [0x32, 0x3a, 0x46]);
    await page.mouse.move(thumb.x, thumb.y);
    await page.waitForTimeout(100);
    const hover = await pixel(thumb.x, thumb.y);
    assert.notDeepEqual(hover, [0x32, 0x3a, 0x46]);
    assert.ok(hover[0] > hover[2], `a gold tint, not ${hover}`);
    await page.locator('main.content').evaluate((c) => (c.scrollTop = 0));
  });

  test('the footer shows the version number and "read-only" on one line, the whole answer as its tooltip', async () => {
    const line = page.locator('.foot .version');
    assert.equal(await line.getAttribute('title'), `claude ${LONG_VERSION} · read-only`);
    assert.equal(await line.textContent(), 'claude 2.1.348 · read-only');
    const box = await line.evaluate((e) => ({
      lines: Math.round(e.getBoundingClientRect().height / parseFloat(getComputedStyle(e).lineHeight)),
      clipped: e.scrollWidth > e.clientWidth,
    }));
    assert.deepEqual(box, { lines: 1, clipped: false });
  });

  test('a dialog takes focus, keeps Tab inside, and gives focus back on close', async () => {
    const settings = page.getByRole('button', { name: 'Settings' });
    await settings.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'Settings' });
    await dialog.waitFor();
    assert.equal(await dialog.evaluate((d) => d === document.activeElement), true);
    const inside = [];
    for (let i = 0; i < 14; i++) {
      await page.keyboard.press(i % 2 ? 'Shift+Tab' : 'Tab');
      await page.keyboard.press('Tab');
      inside.push(await dialog.evaluate((d) => d.contains(document.activeElement)));
    }
    assert.ok(inside.every(Boolean), inside.join(' '));
    // Every stop of the panel, in order, and round again to the first.
    await dialog.focus();
    const labels = [];
    const current = () =>
      page.evaluate(() => document.activeElement.getAttribute('aria-label') || document.activeElement.textContent.trim());
    for (let i = 0; i < 12 && (labels.length < 2 || labels.at(-1) !== labels[0]); i++) {
      await page.keyboard.press('Tab');
      labels.push(await current());
    }
    assert.deepEqual(labels.slice(0, 5), ['Close', 'Dark', 'Light', 'Reduce motion', 'Background pattern']);
    assert.equal(labels.at(-1), 'Close', labels.join(', '));
    assert.equal(labels.at(-2), 'Check now', labels.join(', '));
    await page.getByRole('dialog').getByRole('button', { name: 'Close' }).click();
    assert.equal(await settings.evaluate((b) => b === document.activeElement), true);
  });

  test('the Dark and Light segments show the palette\'s ring, drawn inside the group', async () => {
    await page.getByRole('button', { name: 'Settings' }).click();
    const dialog = page.getByRole('dialog', { name: 'Settings' });
    await dialog.waitFor();
    await dialog.getByRole('button', { name: 'Close' }).focus();
    await page.keyboard.press('Tab');
    // Read once the segment's own transitions have run out.
    const ring = async (el) => {
      await Promise.all(el.getAnimations().map((a) => a.finished));
      const s = getComputedStyle(el);
      return [el.textContent.trim(), s.outlineStyle, s.outlineWidth, s.outlineColor, s.outlineOffset];
    };
    const bright = await page.evaluate(() => {
      const probe = document.createElement('i');
      probe.style.color = 'var(--accent-bright)';
      document.body.append(probe);
      const c = getComputedStyle(probe).color;
      probe.remove();
      return c;
    });
    assert.deepEqual(await page.evaluate(`(${ring})(document.activeElement)`), ['Dark', 'solid', '2px', bright, '-2px']);
    await page.keyboard.press('Tab');
    assert.deepEqual(await page.evaluate(`(${ring})(document.activeElement)`), ['Light', 'solid', '2px', bright, '-2px']);
    await dialog.getByRole('button', { name: 'Close' }).click();
  });

  test('a popover opened from a card takes focus and hands it back to the card', async () => {
    const card = page.locator('.skill-card[role=button]', { hasText: 'skill-03' });
    await card.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'skill-03' });
    await dialog.waitFor();
    await page.keyboard.press('Tab');
    assert.equal(await dialog.evaluate((d) => d.contains(document.activeElement)), true);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await card.evaluate((c) => c === document.activeElement), true);
  });
});

describe('the first frame', () => {
  test('the stored settings are on the root element when the first frame is drawn', async () => {
    const app = await startApp();
    try {
      const { page } = app;
      await page.goto(app.url);
      // Stored once the page has started: its settings watcher writes the entry at start.
      await page.locator('.foot').waitFor();
      await page.evaluate(() =>
        localStorage.setItem('morvane.settings', '{"theme":"light","reduceMotion":true,"showBackdrop":false,"autoUpdate":true}'),
      );
      // The first animation frame's callbacks run just before the first frame
      // is drawn: what the root carries then is what that frame shows.
      await page.addInitScript(() => {
        requestAnimationFrame(() => {
          const root = document.documentElement;
          window.__firstFrame = ['data-theme', 'data-motion', 'data-backdrop'].map((a) => root?.getAttribute(a) ?? null);
        });
      });
      await page.reload();
      await page.locator('.foot').waitFor();
      assert.deepEqual(await page.evaluate(() => window.__firstFrame), ['light', 'reduced', 'off']);
    } finally {
      await app.close();
    }
  });
});
