import { startDisplay, startWindow } from './window.js';
const display = await startDisplay();
const app = await startWindow({ display: display.display, home: process.argv[2], bin: '/tmp/wt24b/bin', program: process.argv[3] });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
for (;;) { await sleep(500); const n = await app.page.evaluate(`document.querySelectorAll(".skill-card").length`).catch(() => 0); if (n >= 10) break; }
await sleep(3000);
const step = (value) => app.page.evaluate(`(async () => {
  const input = document.querySelector('input[type=search]');
  const t0 = performance.now();
  input.value = ${JSON.stringify(value)};
  input.dispatchEvent(new Event('input', { bubbles: true }));
  await Promise.resolve(); await new Promise(r => queueMicrotask(r));
  const t1 = performance.now();
  void document.querySelector('main').offsetHeight;
  const t2 = performance.now();
  await new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
  const t3 = performance.now();
  return { js: t1 - t0, layout: t2 - t1, paint: t3 - t2, cards: document.querySelectorAll('.skill-card').length };
})()`);
for (const v of ['a', 'au', 'aur', '', 'au', '']) { console.log(JSON.stringify(v), JSON.stringify(await step(v))); await sleep(1000); }
const js = await app.page.evaluate(`(() => { const t0 = performance.now(); const list = [...document.querySelectorAll('.skill-card')]; return performance.now() - t0; })()`);
await app.close(); display.close();
