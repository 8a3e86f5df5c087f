// Clicks that follow a delete, a save or a launch, in chromium against the real
// back end: the list reflows or an overlay closes under the pointer, and the
// rest of the burst must not act on what took its place.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, test } from 'node:test';
import { startApp } from '../harness.js';
import { claudeScript, makeFixtureHome } from '../views-fixture.js';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function loadout(id, name, workdir, skills = []) {
  return { id, name, note: '', agent: 'claude', workdir, skills, mcps: [], model: null, effort: null, prompt: null, skipPerms: false, builtin: false };
}

/** A terminal that appends its working directory, one line per start, and runs nothing. */
function installRecordingTerminal(binDir, record) {
  const terminal = path.join(binDir, 'x-terminal-emulator');
  writeFileSync(terminal, `#!/bin/sh\npwd >> '${record}'\n`);
  chmodSync(terminal, 0o755);
}

async function startWith(loadouts, viewport) {
  const fixture = makeFixtureHome();
  const app = await startApp({ home: fixture.home, claudeScript });
  const record = path.join(fixture.home, 'terminal-record');
  installRecordingTerminal(app.env.PATH.split(':')[0], record);
  const { page } = app;
  if (viewport) await page.setViewportSize(viewport);
  await page.goto(app.url);
  for (const l of loadouts(fixture)) assert.deepEqual(await app.invoke('save_profile', { profile: l }), { ok: null });
  await page.reload();
  await page.getByText('Agent Starter', { exact: true }).click();
  await page.getByRole('heading', { name: 'My Loadouts' }).waitFor();
  // The cards rise into place one after another; the last one to settle is the New Loadout card.
  await stillBox(page.getByRole('button', { name: /New Loadout/ }));
  return { app, page, fixture, record };
}

const storedIds = (home) =>
  JSON.parse(readFileSync(path.join(home, '.morvane', 'profiles.json'), 'utf8')).map((p) => p.id);
const card = (page, name) => page.locator('article', { has: page.getByRole('heading', { name, exact: true }) });
/** The element's box once it holds still (a dialog grows into place). */
async function stillBox(locator) {
  let box = await locator.boundingBox();
  for (let i = 0; i < 50; i++) {
    await sleep(100);
    const next = await locator.boundingBox();
    if (JSON.stringify(next) === JSON.stringify(box)) return box;
    box = next;
  }
  assert.fail('the element kept moving');
}
const centre = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

/**
 * Scrolls the view until `target` lies under the point, as it did for the user who met the fault,
 * and checks that it really is the element there.
 */
async function bringUnder(page, target, point) {
  await target.evaluate((el, p) => {
    // The nearest box that scrolls; the body's overflow is the window's own.
    let box = el.parentElement;
    while (box && box !== document.body && !(box.scrollHeight > box.clientHeight && /auto|scroll/.test(getComputedStyle(box).overflowY))) {
      box = box.parentElement;
    }
    const r = el.getBoundingClientRect();
    const by = { top: r.top + r.height / 2 - p.y, behavior: 'instant' };
    if (box && box !== document.body) box.scrollBy(by);
    else window.scrollBy(by);
  }, point);
  await sleep(100);
  const under = await target.evaluate((el, p) => el.contains(document.elementFromPoint(p.x, p.y)), point);
  assert.ok(under, `the element lies under the point ${JSON.stringify(point)}: ${JSON.stringify(await target.boundingBox())}`);
}

describe('clicks after something moved', () => {
  let app;
  afterEach(() => app?.close());

  test('two clicks on a delete button 150 ms apart delete exactly one loadout', async () => {
    let page, fixture;
    ({ app, page, fixture } = await startWith((f) => [
      loadout('a', 'Alpha', f.project),
      loadout('b', 'Bravo', f.project),
      loadout('c', 'Charlie', f.project),
    ], { width: 1600, height: 1000 }));
    // The three and the New Loadout card share one row, so the list keeps its height.
    const del = card(page, 'Alpha').getByRole('button', { name: 'Delete' });
    await del.scrollIntoViewIfNeeded();
    const point = centre(await del.boundingBox());
    await page.mouse.click(point.x, point.y);
    // 150 ms, and at least until the list has moved (the bridge here may take longer).
    await Promise.all([sleep(150), card(page, 'Alpha').waitFor({ state: 'detached' })]);
    await page.mouse.click(point.x, point.y);
    await page.getByRole('status').getByText('"Alpha" deleted.').waitFor();
    await sleep(700);
    assert.deepEqual(storedIds(fixture.home), ['b', 'c']);
    // Nothing took Alpha's place under the pointer: its card left a gap there.
    assert.equal(await page.evaluate((p) => document.elementFromPoint(p.x, p.y)?.closest('button, article') ?? null, point), null);
    assert.equal(await page.getByRole('status').innerText(), '"Alpha" deleted.');
  });

  test("a double click on Save saves once and deletes nothing of the card beneath", async () => {
    let page, fixture;
    const names = ['Alpha', 'Bravo', 'Charlie', 'Delta', 'Echo', 'Foxtrot', 'Golf', 'Hotel'];
    ({ app, page, fixture } = await startWith(
      (f) => names.map((n) => loadout(n.toLowerCase(), n, f.project)),
      { width: 1600, height: 1000 },
    ));
    const editor = page.getByRole('dialog', { name: /Loadout$/ });
    await card(page, 'Alpha').getByRole('button', { name: 'Edit' }).click();
    const save = centre(await stillBox(editor.getByRole('button', { name: 'Save' })));
    await page.keyboard.press('Escape');
    await editor.waitFor({ state: 'detached' });
    // A delete button in the column under Save and below it, scrolled up to lie right under it.
    let beneath = null;
    for (const n of names) {
      const box = await card(page, n).getByRole('button', { name: 'Delete' }).boundingBox();
      if (box.x <= save.x && save.x <= box.x + box.width && centre(box).y >= save.y) {
        beneath = n;
        break;
      }
    }
    assert.ok(beneath, `some card has its delete button in the column under Save at ${JSON.stringify(save)}`);
    await bringUnder(page, card(page, beneath).getByRole('button', { name: 'Delete' }), save);

    await card(page, 'Alpha').getByRole('button', { name: 'Edit' }).click();
    await page.locator('#lo-note').fill('edited once');
    // The second click of the double click comes as the editor closes: at once where the save
    // answers within the double-click time, as it does in the window; here the bridge is slower.
    await page.mouse.click(save.x, save.y);
    await editor.waitFor({ state: 'detached' });
    await page.mouse.click(save.x, save.y, { clickCount: 2 });
    await page.getByRole('status').getByText('Saved.').waitFor();
    await sleep(700);
    assert.deepEqual(storedIds(fixture.home), names.map((n) => n.toLowerCase()));
    assert.equal(await page.getByRole('status').innerText(), 'Saved.');
    const stored = JSON.parse(readFileSync(path.join(fixture.home, '.morvane', 'profiles.json'), 'utf8'));
    assert.equal(stored[0].note, 'edited once');
  });

  test('seven clicks on Launch 150 ms apart start the chosen loadout once, and nothing beneath', async () => {
    let page, fixture, record;
    const names = ['Alpha', 'Bravo', 'Charlie', 'Delta', 'Echo', 'Foxtrot', 'Golf', 'Hotel'];
    ({ app, page, fixture, record } = await startWith((f) => {
      // A skill of a few thousand files, so the launch takes a moment, as a real one does.
      const big = path.join(f.home, '.claude', 'skills', 'many-files');
      mkdirSync(path.join(big, 'parts'), { recursive: true });
      writeFileSync(path.join(big, 'SKILL.md'), '---\nname: many-files\ndescription: Carries a few thousand small parts for the launch to copy.\n---\n');
      for (let i = 0; i < 3000; i++) writeFileSync(path.join(big, 'parts', `p${i}.txt`), 'x');
      const ref = { name: 'many-files', scope: 'personal', plugin: null, path: big };
      return names.map((n) => {
        const dir = path.join(path.dirname(f.project), `work-${n}`);
        mkdirSync(dir, { recursive: true });
        return loadout(n.toLowerCase(), n, dir, n === 'Alpha' ? [ref] : []);
      });
    }, { width: 1600, height: 1000 }));
    const dialog = page.getByRole('dialog', { name: 'Launch: Alpha' });
    await card(page, 'Alpha').getByRole('button', { name: 'Launch' }).click();
    const launch = centre(await stillBox(dialog.getByRole('button', { name: 'Launch' })));
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    let beneath = null;
    for (const n of names.slice(1)) {
      const box = await card(page, n).getByRole('button', { name: 'Launch' }).boundingBox();
      if (box.x <= launch.x && launch.x <= box.x + box.width && centre(box).y >= launch.y) {
        beneath = n;
        break;
      }
    }
    assert.ok(beneath, "another loadout's Launch button lies in the column under the dialog's");
    await bringUnder(page, card(page, beneath).getByRole('button', { name: 'Launch' }), launch);

    await card(page, 'Alpha').getByRole('button', { name: 'Launch' }).click();
    await dialog.waitFor();
    // Every text the dialog's launch button shows, and whether it could be pressed then.
    await page.evaluate(() => {
      window.__buttonStates = [];
      const watch = () => {
        const b = [...document.querySelectorAll('[role=dialog] .modal-foot button')].at(-1);
        if (b) window.__buttonStates.push(`${b.textContent.trim()}${b.disabled ? ' (disabled)' : ''}`);
      };
      new MutationObserver(watch).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    });
    for (let i = 0; i < 7; i++) {
      await page.mouse.click(launch.x, launch.y);
      await sleep(150);
    }
    await page.getByRole('status').getByText(/^claude launched in /).waitFor();
    await sleep(1000);

    const runs = readdirSync(path.join(fixture.home, '.morvane', 'launch'));
    assert.equal(runs.length, 1, `run directories: ${runs.join(', ')}`);
    for (let i = 0; i < 100 && !existsSync(record); i++) await sleep(50);
    assert.deepEqual(readFileSync(record, 'utf8').trim().split('\n'), [path.join(path.dirname(fixture.project), 'work-Alpha')]);
    assert.equal(await page.getByRole('dialog').count(), 0);
    const states = await page.evaluate(() => window.__buttonStates);
    assert.ok(states.includes('Launching… (disabled)'), `the button showed: ${[...new Set(states)].join(', ')}`);
  });
});

describe('keys and clicks act only on the loadout aimed at', () => {
  let app;
  afterEach(() => app?.close());
  const six = ['Alpha', 'Bravo', 'Charlie', 'Delta', 'Echo', 'Foxtrot'];
  const sixLoadouts = (f) => six.map((n) => loadout(n.toLowerCase(), n, f.project));
  const dialogs = (page) => page.getByRole('dialog');

  test('Enter pressed twice, then held, on a delete button deletes exactly one loadout each time', async () => {
    let page, fixture;
    ({ app, page, fixture } = await startWith(sixLoadouts, { width: 1600, height: 1000 }));
    const toast = page.getByRole('status');
    // Reached with Tab, as a keyboard user does: from Alpha's Edit button to its bin.
    await card(page, 'Alpha').getByRole('button', { name: 'Edit' }).focus();
    await page.keyboard.press('Tab');
    assert.equal(await card(page, 'Alpha').getByRole('button', { name: 'Delete' }).evaluate((el) => el === document.activeElement), true);
    await page.keyboard.press('Enter');
    await sleep(120);
    await page.keyboard.press('Enter');
    await toast.getByText('"Alpha" deleted.').waitFor();
    await sleep(600);
    assert.deepEqual(storedIds(fixture.home), ['bravo', 'charlie', 'delta', 'echo', 'foxtrot']);
    // The keyboard goes on from the card that took the deleted one's place, not from its bin.
    assert.equal(await card(page, 'Bravo').evaluate((el) => el === document.activeElement), true);

    await card(page, 'Bravo').getByRole('button', { name: 'Edit' }).focus();
    await page.keyboard.press('Tab');
    await page.keyboard.down('Enter');
    for (let i = 0; i < 22; i++) {
      await sleep(60);
      await page.keyboard.down('Enter'); // a repeat of the held key
    }
    await page.keyboard.up('Enter');
    await toast.getByText('"Bravo" deleted.').waitFor();
    await sleep(600);
    assert.deepEqual(storedIds(fixture.home), ['charlie', 'delta', 'echo', 'foxtrot']);
    assert.equal(await toast.innerText(), '"Bravo" deleted.');
  });

  test("two quick clicks on two cards' bins delete at most the one aimed at", async () => {
    let page, fixture;
    ({ app, page, fixture } = await startWith(sixLoadouts, { width: 1600, height: 1000 }));
    const bin = (n) => card(page, n).getByRole('button', { name: 'Delete' });
    const alpha = centre(await bin('Alpha').boundingBox());
    const bravo = centre(await bin('Bravo').boundingBox());
    const started = Date.now();
    await page.mouse.click(alpha.x, alpha.y);
    await card(page, 'Alpha').waitFor({ state: 'detached' });
    await sleep(Math.max(0, 400 - (Date.now() - started)));
    // Aimed at Bravo where it stood: Bravo is still there, Charlie has not moved under the pointer.
    assert.ok(await bin('Bravo').evaluate((el, p) => el.contains(document.elementFromPoint(p.x, p.y)), bravo));
    await page.mouse.click(bravo.x, bravo.y);
    await page.getByRole('status').getByText('"Bravo" deleted.').waitFor();
    await sleep(700);
    assert.deepEqual(storedIds(fixture.home), ['charlie', 'delta', 'echo', 'foxtrot']);
    // Once the pointer has left the list, the cards close up.
    const charlieBefore = await card(page, 'Charlie').boundingBox();
    await page.mouse.move(5, 5);
    await page.waitForFunction((x) => {
      const h = [...document.querySelectorAll('article h3')].find((e) => e.textContent === 'Charlie');
      return h && h.closest('article').getBoundingClientRect().x < x;
    }, charlieBefore.x);
  });

  test('a double click on Edit, Duplicate or Launch opens one dialog and leaves it open', async () => {
    let page;
    ({ app, page } = await startWith(sixLoadouts, { width: 1600, height: 1000 }));
    // The right-most cards: their buttons lie outside the dialog, on its backdrop.
    const rightmost = async (buttonName, names) => {
      let best = null;
      for (const n of names) {
        const box = await card(page, n).getByRole('button', { name: buttonName, exact: true }).boundingBox();
        if (!best || box.x > best.x) best = { n, x: box.x };
      }
      return best;
    };
    const templates = (await app.invoke('list_profiles')).ok.filter((p) => p.builtin).map((p) => p.name);
    const cases = [
      ['Edit', six, /^Edit Loadout$/],
      ['Duplicate', templates, /^New Loadout$/],
      ['Launch', six, /^Launch: /],
    ];
    for (const [buttonName, names, title] of cases) {
      const { n } = await rightmost(buttonName, names);
      const button = card(page, n).getByRole('button', { name: buttonName, exact: true });
      await button.scrollIntoViewIfNeeded();
      const at = centre(await button.boundingBox());
      await page.mouse.dblclick(at.x, at.y);
      await sleep(800);
      assert.equal(await dialogs(page).count(), 1, `${buttonName} on ${n}`);
      assert.match(await dialogs(page).getByRole('heading').first().innerText(), title);
      await page.keyboard.press('Escape');
      await dialogs(page).waitFor({ state: 'detached' });
      await sleep(600);
    }
  });

  test("the launch dialog's close button double-clicked, or Escape and a click where it was, opens nothing beneath", async () => {
    let page, fixture;
    // Three rows of cards, so the view scrolls far enough to bring one under the dialog's top.
    const ten = [...six, 'Golf', 'Hotel', 'India', 'Juliet'];
    ({ app, page, fixture } = await startWith((f) => ten.map((n) => loadout(n.toLowerCase(), n, f.project)), { width: 1600, height: 1000 }));
    const dialog = page.getByRole('dialog', { name: 'Launch: Alpha' });
    const open = async () => {
      await card(page, 'Alpha').getByRole('button', { name: 'Launch' }).click();
      // Once the dialog has grown into place: a busy machine may hold a frame longer than a poll.
      await dialog.evaluate((d) => Promise.all(d.getAnimations({ subtree: true }).map((a) => a.finished)));
      return centre(await stillBox(dialog.getByRole('button', { name: 'Close' })));
    };
    // Some loadout's Launch button brought right under the dialog's close button.
    const close = await open();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    let beneath = null;
    for (const n of ten.slice(1)) {
      const box = await card(page, n).getByRole('button', { name: 'Launch' }).boundingBox();
      if (box.x <= close.x && close.x <= box.x + box.width) {
        beneath = n;
        break;
      }
    }
    assert.ok(beneath, "another loadout's Launch button lies in the column under the close button");
    await sleep(600);

    for (const how of ['double click', 'Escape, then a click']) {
      await bringUnder(page, card(page, beneath).getByRole('button', { name: 'Launch' }), close);
      await sleep(600);
      const at = await open();
      assert.deepEqual(at, close, 'the dialog stands where it stood');
      if (how === 'double click') {
        await page.mouse.dblclick(at.x, at.y);
      } else {
        await page.mouse.move(at.x, at.y);
        await page.keyboard.press('Escape');
        await sleep(150);
        await page.mouse.click(at.x, at.y);
      }
      await sleep(800);
      assert.equal(await dialogs(page).count(), 0, `${how}: ${await dialogs(page).allInnerTexts()}`);
      await sleep(600);
    }
    assert.deepEqual(storedIds(fixture.home), ten.map((n) => n.toLowerCase()));
  });
});
