// The Skills view under the user's hands at 12, 1,000 and 5,000 skills, in
// the real window (WebKitGTK under Xvfb, real XTest keys and clicks) beside
// Chromium (the test server and the e2e harness) doing the same steps:
//
//   node e2e/bench/window_skills.js [--runs=3] [--sizes=12,1000,5000] [--only=window|chromium]
//
// Each figure is the time from the step's event, as the page received it, to
// the next frame the engine produced after it (requestAnimationFrame, then a
// task, so style, layout and paint of the change are in it):
//   search key      the worst of the six keys typing "aurora" into the search
//                   (the second key narrows 5,000 cards to a ninth of them)
//   clearing        Backspace on the search once "aurora" is selected
//   density         the worse of the two clicks, List then Cards
//   longest frame   the longest gap between two frames after the first
//                   screen (the frame that drew the first card) until the
//                   page has been quiet for 1.5 s (capped at 30 s)
//   quiet           when that quiet stretch began, from the first card
//   web process     the page's process's memory (PSS) once quiet
// Medians of the runs, sizes and engines interleaved.
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildDir, isRenderer, largestPssMb, startApp } from '../harness.js';
import { startDisplay, startWindow } from '../window/window.js';

const option = (name, fallback) => {
  const arg = process.argv.find((a) => a.startsWith(`--${name}=`));
  return arg ? arg.slice(name.length + 3) : fallback;
};
const RUNS = Number(option('runs', '3'));
const SIZES = option('sizes', '12,1000,5000').split(',').map(Number);
const ENGINES = option('only', 'window,chromium').split(',');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Nine topics, one per skill in turn, as in skills_view.js.
const TOPICS = ['aurora', 'basalt', 'cinder', 'delta', 'ember', 'fjord', 'glacier', 'harbor', 'iris'];
function makeHome(scratch, n) {
  const home = path.join(scratch, `home-${n}`);
  for (let i = 0; i < n; i++) {
    const name = `skill-${String(i).padStart(4, '0')}`;
    const dir = path.join(home, '.claude', 'skills', name);
    mkdirSync(dir, { recursive: true });
    const words = 'with the notes and files a project keeps beside its code '.repeat(1 + (i % 3));
    writeFileSync(path.join(dir, 'SKILL.md'), `---\nname: ${name}\ndescription: Drafts ${TOPICS[i % 9]} work ${words}when asked.\n---\n`);
  }
  return home;
}

// Installed in the page once it has loaded: every frame's time, when the
// first card showed, and `arm(type, key)` / `result()` timing the next such
// event to the frame after it.
const PROBE = `(() => {
  if (window.__probe) return true;
  const frames = [];
  let firstCard = 0;
  const loop = () => {
    const now = performance.now();
    frames.push(now);
    if (!firstCard && document.querySelector('.skill-card')) firstCard = now;
    requestAnimationFrame(loop);
  };
  requestAnimationFrame(loop);
  let waiting = null;
  window.__probe = {
    frames: () => ({ frames: frames.slice(), firstCard }),
    arm(type, key) {
      waiting = new Promise((resolve) => {
        const on = (event) => {
          if (key && event.key !== key) return;
          window.removeEventListener(type, on, true);
          const now = performance.now();
          const t0 = event.timeStamp > 0 && event.timeStamp <= now && now - event.timeStamp < 10000 ? event.timeStamp : now;
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
        };
        window.addEventListener(type, on, true);
      });
      return true;
    },
    result: () => waiting,
    centre(selector) {
      const box = document.querySelector(selector).getBoundingClientRect();
      return [box.x + box.width / 2, box.y + box.height / 2];
    },
  };
  return true;
})()`;

// The steps, the same in both engines. `app` gives evaluate(expr), key(name),
// type(text), click(x, y) and webProcessMb().
async function steps(app) {
  const f = {};
  for (let i = 0; ; i++) {
    try {
      if (await app.evaluate(`document.readyState !== 'loading' && !!document.querySelector('main') && ${PROBE}`)) break;
    } catch {}
    if (i > 600) throw new Error('the page never loaded');
    await sleep(50);
  }
  // Quiet: 1.5 s in which no frame took over 50 ms, after the first card.
  const started = Date.now();
  let timeline;
  for (;;) {
    await sleep(250);
    timeline = await app.evaluate('__probe.frames()');
    const { frames, firstCard } = timeline;
    if (!firstCard) {
      if (Date.now() - started > 60_000) throw new Error('no card was ever shown');
      continue;
    }
    const last = frames[frames.length - 1];
    const recent = frames.filter((t) => t >= last - 1500);
    const calm = recent.every((t, i) => i === 0 || t - recent[i - 1] <= 50);
    if ((calm && recent[0] >= firstCard && last - recent[0] >= 1400) || last - firstCard > 30_000) break;
  }
  // The frame in which the first card was found draws the first screen; the
  // frames after that one count.
  const { frames, firstCard } = timeline;
  const after = frames.filter((t) => t > firstCard);
  const gaps = after.slice(1).map((t, i) => t - after[i]);
  f.longest = Math.max(0, ...gaps);
  f.longestAt = after[gaps.indexOf(f.longest)] - firstCard;
  let quietAt = after[0];
  for (let i = 0; i < gaps.length; i++) if (gaps[i] > 50) quietAt = after[i + 1];
  f.quiet = quietAt - firstCard;
  f.memory = app.webProcessMb();

  const timed = async (type, key, act) => {
    await app.evaluate(`__probe.arm(${JSON.stringify(type)}, ${JSON.stringify(key)})`);
    await act();
    const ms = await app.evaluate('__probe.result()');
    await sleep(400);
    return ms;
  };
  const [sx, sy] = await app.evaluate(`__probe.centre('input[type=search]')`);
  await app.click(sx, sy);
  await sleep(300);
  const keys = [];
  for (const letter of 'aurora') keys.push(await timed('keydown', letter, () => app.key(letter)));
  f.key = Math.max(...keys);
  f.keys = keys.map(Math.round).join("/");
  await app.key('ctrl+a');
  await sleep(300);
  f.clear = await timed('keydown', 'Backspace', () => app.key('BackSpace'));
  await sleep(1000);
  const density = [];
  for (const name of ['List', 'Cards']) {
    const [x, y] = await app.evaluate(
      `(() => { const b = [...document.querySelectorAll('[aria-label=Density] button')].find((b) => b.textContent.trim() === '${name}'); const r = b.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`,
    );
    density.push(await timed('click', '', () => app.click(x, y)));
    await sleep(1000);
  }
  f.density = Math.max(...density);
  return f;
}

async function inWindow(display, home, bin) {
  const app = await startWindow({ display, home, bin, program: path.join(buildDir, 'morvane') });
  try {
    return await steps({
      evaluate: (expr) => app.page.evaluate(expr),
      key: (name) => app.key(name),
      click: (x, y) => app.click(x, y),
      webProcessMb: () => app.webProcessMb(),
    });
  } finally {
    await app.close();
  }
}

async function inChromium(home) {
  const app = await startApp({ home });
  const { page } = app;
  try {
    await page.goto(app.url);
    return await steps({
      evaluate: (expr) => page.evaluate(expr),
      key: (name) => page.keyboard.press(name.replace('ctrl+a', 'Control+a').replace('BackSpace', 'Backspace')),
      click: (x, y) => page.mouse.click(x, y),
      // The bench runs one browser at a time: its renderer is the largest.
      webProcessMb: () => largestPssMb(readdirSync('/proc').filter((e) => /^\d+$/.test(e)).map(Number), isRenderer),
    });
  } finally {
    await app.close();
  }
}

const median = (values) => {
  const v = values.filter((x) => x !== undefined).sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : NaN;
};
const ms = (v) => (Number.isNaN(v) ? '—' : v >= 1000 ? `${(v / 1000).toFixed(2)} s` : `${Math.round(v)} ms`);
const mb = (v) => (Number.isNaN(v) ? '—' : `${Math.round(v)} MB`);

async function main() {
  const scratch = mkdtempSync(path.join(tmpdir(), 'morvane-bench-window-'));
  const bin = path.join(scratch, 'bin');
  mkdirSync(bin);
  writeFileSync(
    path.join(bin, 'claude'),
    '#!/bin/sh\n[ "$1" = "--version" ] && { echo "2.1.348 (Claude Code)"; exit 0; }\n[ "$1" = "mcp" ] && { echo "No MCP servers configured."; exit 0; }\nexit 1\n',
  );
  chmodSync(path.join(bin, 'claude'), 0o755);
  const display = ENGINES.includes('window') ? await startDisplay() : null;
  const results = new Map();
  try {
    const homes = new Map(SIZES.map((n) => [n, makeHome(scratch, n)]));
    for (let run = 0; run < RUNS; run++) {
      for (const n of SIZES) {
        for (const engine of ENGINES) {
          const key = `${engine} ${n}`;
          const f = engine === 'window' ? await inWindow(display.display, homes.get(n), bin) : await inChromium(homes.get(n));
          results.set(key, [...(results.get(key) ?? []), f]);
          process.stderr.write(`run ${run + 1}/${RUNS}, ${key}: ${JSON.stringify(f, (k, v) => (typeof v === 'number' ? Math.round(v) : v))}\n`);
        }
      }
    }
  } finally {
    display?.close();
    rmSync(scratch, { recursive: true, force: true });
  }
  const at = (engine, n, name) => median((results.get(`${engine} ${n}`) ?? []).map((f) => f[name]));
  const figures = [
    ['search key, worst of "aurora"', 'key', ms],
    ['clearing the search', 'clear', ms],
    ['density switch, worse of two', 'density', ms],
    ['longest frame after the first screen', 'longest', ms],
    ['quiet after the first screen', 'quiet', ms],
    ['web process memory (PSS)', 'memory', mb],
  ];
  console.log(`Skills view under real keys and clicks, medians of ${RUNS} runs\n`);
  console.log('| skills | figure | real window (WebKitGTK) | Chromium |');
  console.log('|---:|---|---:|---:|');
  for (const n of SIZES) {
    for (const [label, name, show] of figures) {
      console.log(`| ${n.toLocaleString('en')} | ${label} | ${show(at('window', n, name))} | ${show(at('chromium', n, name))} |`);
    }
  }
}

await main();
