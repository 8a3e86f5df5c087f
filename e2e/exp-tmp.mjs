import { startApp } from './harness.js';
import { mkdirSync, writeFileSync, existsSync } from 'node:fs';
const home = '/tmp/i19-probe/home5000';
if (!existsSync(home)) for (let i = 0; i < 5000; i++) { const dir = `${home}/.claude/skills/skill-${i}`; mkdirSync(dir, { recursive: true });
  writeFileSync(`${dir}/SKILL.md`, `---\nname: skill-${i}\ndescription: ${'Keeps the notes of a project in order. '.repeat(1 + (i % 3))}\n---\n`); }
const app = await startApp({ home });
const page = app.page;
await page.goto(app.url);
await page.locator('.skill-card').first().waitFor({ timeout: 120000 });
await page.waitForTimeout(5000);
const r = await page.evaluate(async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const main = document.querySelector('main'); const html = main.innerHTML; const out = {};
  for (const variant of ['all-rise', 'first-64', 'all-rise', 'first-64']) {
    main.innerHTML = ''; await frame();
    let t = performance.now(); main.innerHTML = html;
    if (variant === 'first-64') [...main.querySelectorAll('.skill-card')].slice(64).forEach((c) => { c.style.animation = 'none'; c.style.opacity = '1'; c.style.transform = 'none'; });
    await frame(); out[variant + ' frame'] = (out[variant + ' frame'] || []).concat(Math.round(performance.now() - t)); t = performance.now();
    for (let i = 0; i < 10; i++) await frame(); out[variant + ' 10 frames'] = (out[variant + ' 10 frames'] || []).concat(Math.round(performance.now() - t));
    await new Promise((r) => setTimeout(r, 1500));
    t = performance.now(); for (let i = 0; i < 10; i++) await frame(); out[variant + ' 10 frames after'] = (out[variant + ' 10 frames after'] || []).concat(Math.round(performance.now() - t));
  }
  return out;
});
console.log(r);
await app.close();
