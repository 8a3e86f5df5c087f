// A long Skills view in chromium against the real back end: the grid builds
// only the rows near the screen, yet the first cards rise and the last one is
// there at rest when scrolled to, the search and the keyboard reach every
// card in order, every card stands where one grid of all of them would put
// it, and another view leaves none of them in reach.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startApp } from '../harness.js';
import { contentScroller as scroller } from '../scroller.js';

const COUNT = 600;
const names = Array.from({ length: COUNT }, (_, i) => `skill-${String(i).padStart(3, '0')}`);

describe('a Skills view of 600 skills', () => {
  let app;
  let page;
  before(async () => {
    app = await startApp();
    names.forEach((name, i) => {
      const dir = path.join(app.home, '.claude', 'skills', name);
      mkdirSync(dir, { recursive: true });
      // Descriptions of one to three lines, so the cards' own text differs in length.
      const text = 'Keeps the notes of a project in order. '.repeat(1 + (i % 7));
      writeFileSync(path.join(dir, 'SKILL.md'), `---\nname: ${name}\ndescription: ${text}\n---\n`);
    });
    page = app.page;
    await page.goto(app.url);
    await shown();
  });
  after(() => app.close());

  const shown = () => page.locator('.skill-card').first().waitFor();
  const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  const scrollTo = async (expression) => {
    await page.evaluate(`(() => { const s = (${scroller})(); s.scrollTop = ${expression}; })()`);
    await frame();
    await frame();
  };
  const search = () => page.getByPlaceholder('Search skills — name or description');
  const builtNames = () => page.locator('.skill-card strong').allTextContents();
  const focusedName = () => page.evaluate(() => document.activeElement?.closest('.skill-card')?.querySelector('strong')?.textContent ?? null);

  test('the first screen rises within a second, and the last card is there at rest when scrolled to', async () => {
    const cards = await page.evaluate(() =>
      [...document.querySelectorAll('.skill-card')].map((el) => {
        const style = getComputedStyle(el);
        const ms = (text) => parseFloat(text) * (text.endsWith('ms') ? 1 : 1000);
        return style.animationName === 'rise' ? ms(style.animationDelay) + ms(style.animationDuration) : 0;
      }),
    );
    assert.ok(cards.length > 0 && cards.length < COUNT, `${cards.length} cards built for the first screen`);
    for (const [i, end] of cards.entries()) assert.ok(end <= 1000, `card ${i} ends its rise ${end} ms after the list appears`);
    assert.equal(await page.locator('.skill-card').first().evaluate((el) => el.style.animationDelay), '0ms');
    await scrollTo('s.scrollHeight');
    const last = page.locator('.skill-card', { hasText: names[COUNT - 1] });
    assert.deepEqual(await last.evaluate((el) => [getComputedStyle(el).opacity, el.classList.contains('rise')]), ['1', false]);
    await scrollTo('0');
  });

  test('the search reaches the last card and brings every card back when cleared', async () => {
    await search().fill(names[COUNT - 1]);
    assert.deepEqual(await builtNames(), [names[COUNT - 1]]);
    await search().fill('');
    await page.getByText(`${COUNT} Skills`, { exact: true }).waitFor();
    assert.equal((await builtNames())[0], names[0]);
    await scrollTo('s.scrollHeight');
    assert.equal((await builtNames()).at(-1), names[COUNT - 1]);
    await scrollTo('0');
  });

  test('a card far down is painted when scrolled to, and opens from the keyboard', async () => {
    await scrollTo('s.scrollHeight');
    const card = page.locator('.skill-card[role=button]', { hasText: names[COUNT - 2] });
    await card.focus();
    assert.ok(await card.isVisible());
    const hit = await card.evaluate((el) => {
      const box = el.getBoundingClientRect();
      return el.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2));
    });
    assert.ok(hit, 'the card is on the screen and takes the pointer where it is drawn');
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: names[COUNT - 2] }).waitFor();
    await page.keyboard.press('Escape');
    await scrollTo('0');
  });

  test('Tab walks every card in order past the ones built, and comes into the list at its first card', async () => {
    await page.locator('.skill-card[role=button]', { hasText: names[0] }).focus();
    // Each card holds two stops: the card, then its star.
    for (let i = 1; i <= 40; i++) {
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      assert.equal(await focusedName(), names[i], `Tab ${2 * i}`);
    }
    for (let i = 39; i >= 0; i--) {
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focusedName(), names[i], `Shift+Tab back to ${names[i]}`);
    }
    await scrollTo('0.7 * s.scrollHeight');
    await page.getByRole('button', { name: 'List', exact: true }).focus();
    await page.keyboard.press('Tab');
    assert.equal(await focusedName(), names[0], 'Tab from the density switch, scrolled far down');
    await page.keyboard.press('Shift+Tab');
    await scrollTo('0');
  });

  test('another view leaves the cards unseen and out of reach, and coming back shows the same cards entering', async () => {
    const first = await page.locator('.skill-card').first().elementHandle();
    const built = await page.locator('.skill-card').count();
    await page.getByRole('button', { name: /^MCPs/ }).click();
    await page.getByRole('heading', { name: 'MCP Server' }).waitFor();
    assert.equal(await page.locator('.skill-card:visible').count(), 0);
    assert.equal(await page.getByRole('heading', { name: 'Skills' }).count(), 0);
    // The keyboard never lands on a card of the view switched off.
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => !!document.activeElement?.closest('.skill-card')), false, `Tab ${i + 1}`);
    }
    // The view's entry animation starts again (on a busy machine it may end before it can be looked at).
    await page.evaluate(() => {
      window.__entered = [];
      const view = document.querySelector('main section');
      view.addEventListener('animationstart', (e) => e.target === view && window.__entered.push(e.animationName));
    });
    await page.getByRole('button', { name: /^Skills/ }).click();
    assert.ok(await first.evaluate((el) => el.isConnected && el.checkVisibility()));
    await page.waitForFunction(() => window.__entered.length > 0);
    assert.deepEqual(await page.evaluate(() => window.__entered), ['view-in']);
    assert.equal(await page.locator('.skill-card').count(), built);
  });

  test('at every scroll position each card stands where one grid of all of them puts it, and the screen is covered', async () => {
    await page.evaluate(() => document.documentElement.setAttribute('data-motion', 'reduced'));
    for (const density of ['Cards', 'List']) {
      await page.getByRole('button', { name: density, exact: true }).click();
      await scrollTo('0');
      // The grid as laid out at the top, where nothing is held by padding: the
      // first card's box, and the steps between columns and between rows.
      const grid = await page.evaluate(() => {
        const boxes = [...document.querySelectorAll('.skill-card')].map((el) => el.getBoundingClientRect());
        const columns = boxes.filter((b) => b.y === boxes[0].y).length;
        return {
          columns,
          x: boxes[0].x,
          y: boxes[0].y,
          width: boxes[0].width,
          height: boxes[0].height,
          column: columns > 1 ? boxes[1].x - boxes[0].x : 0,
          row: boxes[columns].y - boxes[0].y,
        };
      });
      for (const at of ['0.31 * s.scrollHeight', '0.7 * s.scrollHeight', 's.scrollHeight']) {
        await scrollTo(at);
        const seen = await page.evaluate((find) => {
          const s = eval(find);
          return {
            scrolled: s.scrollTop,
            bottom: s.getBoundingClientRect().bottom,
            content: s.scrollHeight - s.clientHeight - s.scrollTop,
            cards: [...document.querySelectorAll('.skill-card')].map((el) => {
              const b = el.getBoundingClientRect();
              return [el.querySelector('strong').textContent, b.x, b.y, b.width, b.height];
            }),
          };
        }, `(${scroller})()`);
        const where = `${density} at ${at}`;
        for (const [name, x, y, width, height] of seen.cards) {
          const i = names.indexOf(name);
          const expected = [
            grid.x + (i % grid.columns) * grid.column,
            grid.y - seen.scrolled + Math.floor(i / grid.columns) * grid.row,
            grid.width,
            grid.height,
          ];
          assert.deepEqual([x, y, width, height], expected, `${where}: ${name}`);
        }
        // Every row that meets the screen is built.
        const tops = seen.cards.map(([, , y]) => y);
        assert.ok(Math.min(...tops) <= 32, `${where}: the first card built starts at ${Math.min(...tops)}`);
        assert.ok(Math.max(...tops) + grid.height >= seen.bottom || seen.cards.at(-1)[0] === names.at(-1), `${where}: rows are missing below`);
        if (seen.content === 0) {
          // At the very end the last card closes the list: the column's own 80 px of space follow it.
          assert.equal(seen.cards.at(-1)[0], names.at(-1));
          // (Within a pixel: the scroll offset is whole, the rows need not be.)
          const space = seen.bottom - (seen.cards.at(-1)[2] + grid.height);
          assert.ok(Math.abs(space - 80) < 1, `${where}: ${space} px below the last card`);
        }
      }
    }
    await page.getByRole('button', { name: 'Cards', exact: true }).click();
  });
});
