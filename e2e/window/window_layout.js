// Where the Agent Starter's controls lie in a page of a given size, measured in
// chromium against the real back end, for the window test's xdotool clicks
// (the window shows the same page with the same fonts, so the same layout).
//   node e2e/window/window_layout.js HOME WIDTH HEIGHT
// prints one JSON object of centres in page pixels:
//   {"mcps": {x, y}, "starter": {x, y}, "alpha": {x, y}, "alphaDelete": {x, y}, "bravo": {x, y}}
// (the sidebar's entries lie at the same place at every window size)
// HOME must hold own loadouts named Alpha and Bravo; nothing in it is changed.
import { startApp } from '../harness.js';

const [home, width, height] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];
const app = await startApp({ home });
try {
  const { page } = app;
  await page.setViewportSize({ width, height });
  await page.goto(app.url);
  const starter = page.getByText('Agent Starter', { exact: true });
  const at = async (locator) => {
    const b = await locator.boundingBox();
    return { x: Math.round(b.x + b.width / 2), y: Math.round(b.y + b.height / 2) };
  };
  const entry = await at(starter);
  const mcps = await at(page.getByText('MCPs', { exact: true }));
  await starter.click();
  const card = (name) => page.locator('article', { has: page.getByRole('heading', { name, exact: true }) });
  await card('Bravo').waitFor();
  // The cards rise into place; measure once they hold still.
  let last = '';
  for (let i = 0; i < 50; i++) {
    const now = JSON.stringify(await card('Bravo').boundingBox());
    if (now === last) break;
    last = now;
    await new Promise((r) => setTimeout(r, 100));
  }
  // A heading's text, not its box: the box spans the card.
  const heading = (name) => ({
    boundingBox: () =>
      card(name)
        .getByRole('heading', { name, exact: true })
        .evaluate((el) => {
          const range = document.createRange();
          range.selectNodeContents(el);
          const r = range.getBoundingClientRect();
          return { x: r.x, y: r.y, width: r.width, height: r.height };
        }),
  });
  console.log(
    JSON.stringify({
      mcps,
      starter: entry,
      alpha: await at(heading('Alpha')),
      alphaDelete: await at(card('Alpha').getByRole('button', { name: 'Delete' })),
      bravo: await at(heading('Bravo')),
    }),
  );
} finally {
  await app.close();
}
