// A long Skills view in chromium against the real back end: the last of many
// cards rises as soon as the first screen has, the search and the keyboard
// reach every card, and the blocks and cards left unpainted off the screen
// change no pixel of any scroll position.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startApp } from '../harness.js';
import { contentScroller as scroller } from '../scroller.js';

const COUNT = 600;
const names = Array.from({ length: COUNT }, (_, i) => `skill-${String(i).padStart(3, '0')}`);

// The share of pixels that differ clearly between two screenshots of one size,
// each pixel matched with the nearest of itself and the pixels one row above
// and below: a card kept apart for painting puts its contents on whole pixels,
// so where its top is not on a whole pixel a glyph or a dot may sit half a
// pixel off. Worked out on a blank page of the same browser.
async function differingShare(context, a, b) {
  const blank = await context.newPage();
  try {
    return await blank.evaluate(async (pngs) => {
      const pixels = async (base64) => {
        const image = new Image();
        image.src = `data:image/png;base64,${base64}`;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        canvas.getContext('2d').drawImage(image, 0, 0);
        return canvas.getContext('2d').getImageData(0, 0, image.width, image.height);
      };
      const [x, y] = await Promise.all(pngs.map(pixels));
      if (x.width !== y.width || x.height !== y.height) return 1;
      const row = x.width * 4;
      const distance = (i, j) =>
        Math.max(Math.abs(x.data[i] - y.data[j]), Math.abs(x.data[i + 1] - y.data[j + 1]), Math.abs(x.data[i + 2] - y.data[j + 2]));
      let differing = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        let best = 255;
        for (const j of [i, i - row, i + row]) if (j >= 0 && j < y.data.length) best = Math.min(best, distance(i, j));
        if (best > 48) differing++;
      }
      return differing / (x.width * x.height);
    }, [a.toString('base64'), b.toString('base64')]);
  } finally {
    await blank.close();
  }
}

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
    await allBuilt();
  });
  after(() => app.close());

  // The view builds its cards a block a frame after the first screen.
  const allBuilt = () => page.waitForFunction((n) => document.querySelectorAll('.skill-card').length === n, COUNT);
  const search = () => page.getByPlaceholder('Search skills — name or description');
  const shownNames = () => page.locator('.skill-card:visible strong').allTextContents();

  test('every card has risen by the time the first screen has, within a second', async () => {
    const cards = await page.evaluate(() =>
      [...document.querySelectorAll('.skill-card')].map((el) => {
        const style = getComputedStyle(el);
        const ms = (text) => parseFloat(text) * (text.endsWith('ms') ? 1 : 1000);
        // A card still rising ends at its delay plus the rise; one that has risen,
        // or rests from the start far down the list, shows at full opacity.
        return {
          delay: el.style.animationDelay,
          end: style.animationName === 'rise' ? ms(style.animationDelay) + ms(style.animationDuration) : 0,
          rests: style.animationName === 'none' && style.opacity === '1',
        };
      }),
    );
    assert.equal(cards.length, COUNT);
    assert.deepEqual([cards[0].delay, cards[1].delay], ['0ms', '28ms'], 'the first cards still rise one after another');
    for (const [i, card] of cards.entries()) {
      assert.ok(card.rests || (card.end > 0 && card.end <= 1000), `card ${i} ends its rise ${card.end} ms after the list appears`);
    }
    const last = page.locator('.skill-card').last();
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.skill-card:last-child')).opacity === '1');
    assert.equal(await last.evaluate((el) => getComputedStyle(el).opacity), '1');
  });

  test('the search reaches the last card and brings every card back when cleared', async () => {
    await search().fill(names[COUNT - 1]);
    assert.deepEqual(await shownNames(), [names[COUNT - 1]]);
    await search().fill('');
    assert.equal((await shownNames()).length, COUNT);
  });

  test('a card far down is painted when scrolled to, and opens from the keyboard', async () => {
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
  });

  test('another view leaves the cards unseen and out of reach, and coming back shows the same cards entering', async () => {
    const first = await page.locator('.skill-card').first().elementHandle();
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
    assert.equal(await page.locator('.skill-card').count(), COUNT);
  });

  test('every scroll position looks the same as with every card laid out and painted', async () => {
    const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    await page.reload();
    await page.evaluate(() => document.documentElement.setAttribute('data-motion', 'reduced'));
    await allBuilt();
    // Set through the style objects: the page's policy refuses a style element.
    const layOutAll = (on) =>
      page.evaluate((v) => {
        for (const card of document.querySelectorAll('.skill-card, .skill-chunk')) {
          if (v) card.style.setProperty('content-visibility', 'visible', 'important');
          else card.style.removeProperty('content-visibility');
        }
      }, on);
    // Cards first, then the list after some cards were shown as cards: one jump
    // far down each time, so most cards above were never laid out in that density.
    for (const [density, at] of [['Cards', 0.7], ['List', 0.5]]) {
      await layOutAll(false);
      await page.getByRole('button', { name: density, exact: true }).click();
      await page.evaluate(`(${scroller})().scrollTop = ${at} * (${scroller})().scrollHeight`);
      await frame();
      // Where every card on the screen stands, and its name and figures in it.
      const placesOnScreen = () =>
        page.evaluate(() =>
          [...document.querySelectorAll('.skill-card, .skill-card strong, .skill-card .figure')]
            .map((el) => el.getBoundingClientRect())
            .filter((box) => box.bottom > 0 && box.top < innerHeight)
            .map((box) => [box.x, box.y, box.width, box.height]),
        );
      const lazy = { places: await placesOnScreen(), shot: await page.screenshot() };
      await layOutAll(true);
      await frame();
      const full = { places: await placesOnScreen(), shot: await page.screenshot() };
      assert.ok(lazy.places.length > 0);
      assert.deepEqual(lazy.places, full.places, `${density}: the cards move once every card is laid out`);
      // A card drawn blank or moved changes far more than a thousandth of the screen.
      const share = await differingShare(app.context, lazy.shot, full.shot);
      assert.ok(share < 0.001, `${density}: ${share} of the screen differs once every card is laid out`);
    }
  });
});
