// Where the Agent Starter's controls lie for the window keys test, measured in
// chromium against the real back end at the window's size (the window shows
// the same page with the same fonts, so the same layout).
//   node e2e/window/window_keys_layout.js HOME WIDTH HEIGHT
// prints one JSON object of centres in page pixels:
//   starter, health, settings: the sidebar's entries
//   cards: {NAME: {heading, launch, edit, delete}} for every own loadout
//   launchClose: the launch dialog's close button (the dialog opened on the
//     first own loadout), and underClose: the card (a template or an own
//     loadout) whose Launch button lies under it, or null
// HOME must hold own loadouts; nothing in it is changed.
import { startApp } from '../harness.js';

const [home, width, height] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];
const app = await startApp({ home });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
try {
  const { page } = app;
  await page.setViewportSize({ width, height });
  await page.goto(app.url);
  const centre = async (locator) => {
    const b = await locator.boundingBox();
    return { x: Math.round(b.x + b.width / 2), y: Math.round(b.y + b.height / 2) };
  };
  const still = async (locator) => {
    let last = '';
    for (let i = 0; i < 50; i++) {
      const now = JSON.stringify(await locator.boundingBox());
      if (now === last) break;
      last = now;
      await sleep(100);
    }
    return centre(locator);
  };
  const entry = (name) => page.getByRole('button', { name: new RegExp(`^${name}`) });
  const out = { starter: await centre(entry('Agent Starter')), health: await centre(entry('Health')), settings: await centre(entry('Settings')) };
  await entry('Agent Starter').click();
  await still(page.getByRole('button', { name: /New Loadout/ }));
  const own = (await app.invoke('list_profiles')).ok.filter((p) => !p.builtin).map((p) => p.name);
  const card = (name) => page.locator('article', { has: page.getByRole('heading', { name, exact: true }) });
  out.cards = {};
  for (const name of own) {
    const heading = await card(name)
      .getByRole('heading', { name, exact: true })
      .evaluate((el) => {
        const range = document.createRange();
        range.selectNodeContents(el);
        const r = range.getBoundingClientRect();
        return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };
      });
    const button = (label) => centre(card(name).getByRole('button', { name: label, exact: true }));
    out.cards[name] = { heading, launch: await button('Launch'), edit: await button('Edit'), delete: await button('Delete') };
  }
  await card(own[0]).getByRole('button', { name: 'Launch' }).click();
  out.launchClose = await still(page.getByRole('dialog').getByRole('button', { name: 'Close' }));
  out.underClose = null;
  const all = (await app.invoke('list_profiles')).ok.map((p) => p.name);
  for (const name of all) {
    const b = await card(name).getByRole('button', { name: 'Launch' }).boundingBox();
    const { x, y } = out.launchClose;
    if (b.x + 4 <= x && x <= b.x + b.width - 4 && b.y + 4 <= y && y <= b.y + b.height - 4) out.underClose = name;
  }
  console.log(JSON.stringify(out));
} finally {
  await app.close();
}
