// The Skills view at 12, 1,000 and 5,000 skills, as a heavy user feels it:
// generated homes, the page in chromium against the real back end
// (build/morvane-test-server through the e2e harness), each figure beside a
// reference measured in the same run, medians of interleaved runs.
//
//   node e2e/bench/skills_view.js [--runs=5] [--sizes=12,1000,5000] [--cap=30]
//
// "Shown" is when the engine ends painting the first card, read from its
// timeline. A "frame" below is the next frame the engine produces after a change:
// requestAnimationFrame, then a task, so the time includes style, layout and
// paint of that change. References:
//   - a static copy: the content column's rendered HTML put back into the
//     same page with no script behind it (built from its HTML; un-hiding the
//     cards a search hid);
//   - the same figure with reduced motion, or at 12 skills.
// `--cap` bounds, in seconds, how long the run waits for the page to go
// quiet; a figure that hits it prints as "> cap".
//
// After the table, e2e/bench/window_start.sh prints the real window's
// start-up figures (its own homes of 12 and 1,000 skills).
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildDir, descendants as processTree, isRenderer, largestPssMb, startApp } from '../harness.js';
import { contentScroller } from '../scroller.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const option = (name, fallback) => {
  const arg = process.argv.find((a) => a.startsWith(`--${name}=`));
  return arg ? arg.slice(name.length + 3) : fallback;
};
const RUNS = Number(option('runs', '5'));
const SIZES = option('sizes', '12,1000,5000').split(',').map(Number);
const CAP_MS = Number(option('cap', '30')) * 1000;

// Nine topics, one per skill in turn: a search for one finds a ninth of them.
const TOPICS = ['aurora', 'basalt', 'cinder', 'delta', 'ember', 'fjord', 'glacier', 'harbor', 'iris'];
const NARROW = TOPICS[0];
const VERBS = ['Drafts', 'Reviews', 'Summarises', 'Checks', 'Plans', 'Explains'];

function makeHome(n) {
  const base = mkdtempSync(path.join(tmpdir(), `morvane-bench-${n}-`));
  const skills = path.join(base, 'home', '.claude', 'skills');
  for (let i = 0; i < n; i++) {
    const name = `skill-${String(i).padStart(4, '0')}`;
    const topic = TOPICS[i % TOPICS.length];
    const words = 'with the notes and files a project keeps beside its code '.repeat(1 + (i % 3));
    const description = `${VERBS[i % VERBS.length]} ${topic} work ${words}when a task asks for it.`;
    const dir = path.join(skills, name);
    mkdirSync(dir, { recursive: true });
    writeFileSync(path.join(dir, 'SKILL.md'), `---\nname: ${name}\ndescription: ${description}\n---\n\n# ${name}\n`);
  }
  return { base, home: path.join(base, 'home') };
}

// Page-side helpers, installed before the page's own scripts run: when the
// first card is built (the list appears, also marked for the trace that finds
// its paint), and when the next frame after it is out.
const probe = () => `
  window.__bench = { scanAt: 0, listAt: 0, paintedAt: 0 };
  window.__frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const post = window.__morvanePost;
  if (typeof post === 'function') {
    window.__morvanePost = (text) => post(text).then((answer) => {
      if (text.includes('"scan_skills"')) window.__bench.scanAt = performance.now();
      return answer;
    });
  }
  new MutationObserver((_, observer) => {
    const bench = window.__bench;
    if (document.getElementsByClassName('skill-card').length === 0) return;
    observer.disconnect();
    bench.listAt = performance.now();
    performance.mark('morvane-list');
    window.__frame().then(() => (bench.paintedAt = performance.now()));
  }).observe(document, { childList: true, subtree: true });
`;

const findScroller = `(${contentScroller})()`;

// The browser's processes (this script starts one at a time): their CPU ticks and the page's renderer PSS.
function descendants(root = process.pid) {
  return processTree(root).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('chrom');
    } catch {
      return false;
    }
  });
}
const TICK_MS = 1000 / Number(execFileSync('getconf', ['CLK_TCK']).toString());
function cpuMs(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(f[11]) + Number(f[12]);
    } catch {}
  }
  return ticks * TICK_MS;
}
// Samples CPU every 250 ms; quiet is the start of the first second in which
// all the browser's processes together used less than a tenth of one core.
async function quietAfter(startedAt, until) {
  const samples = [];
  while (Date.now() < until) {
    samples.push({ t: Date.now(), cpu: cpuMs(descendants()) });
    for (let i = 0; i < samples.length; i++) {
      const end = samples.findIndex((s, j) => j > i && s.t - samples[i].t >= 1000);
      if (end < 0) break;
      if (samples[end].cpu - samples[i].cpu < 0.1 * (samples[end].t - samples[i].t)) {
        return Math.max(0, samples[i].t - startedAt);
      }
    }
    await new Promise((r) => setTimeout(r, 250));
  }
  return Infinity;
}

// The engine's own timeline, from the start of the page until its first
// cards are painted: how long after the mark the first paint of the page's
// main thread ended, in ms.
async function startTrace(page) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (data) => events.push(...data.value));
  await cdp.send('Tracing.start', { categories: 'devtools.timeline,blink.user_timing', transferMode: 'ReportEvents' });
  return {
    async paintAfterMark(name) {
      await new Promise((resolve) => {
        cdp.once('Tracing.tracingComplete', resolve);
        cdp.send('Tracing.end');
      });
      await cdp.detach();
      const mark = events.find((e) => e.name === name);
      const paint = events
        .filter((e) => e.name === 'Paint' && e.ph === 'X' && e.tid === mark.tid && e.ts > mark.ts)
        .sort((a, b) => a.ts - b.ts)[0];
      return (paint.ts + paint.dur - mark.ts) / 1000;
    },
  };
}

const inPage = {
  // Types into the search field the way the field's input event delivers it.
  type: (page, value) =>
    page.evaluate(async (v) => {
      const input = document.querySelector('input[type=search]');
      const t0 = performance.now();
      input.value = v;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      await window.__frame();
      return performance.now() - t0;
    }, value),
  // Median frame interval while the content scrolls 120 px a frame.
  scroll: (page) =>
    page.evaluate(async (find) => {
      const scroller = eval(find);
      scroller.scrollTop = 0;
      await window.__frame();
      const stamps = [];
      await new Promise((resolve) => {
        const step = (t) => {
          stamps.push(t);
          scroller.scrollTop += 120;
          if (stamps.length < 60) requestAnimationFrame(step);
          else resolve();
        };
        requestAnimationFrame(step);
      });
      scroller.scrollTop = 0;
      const gaps = stamps.slice(1).map((t, i) => t - stamps[i]).sort((a, b) => a - b);
      return gaps[Math.floor(gaps.length / 2)];
    }, findScroller),
  motion: (page, reduced) =>
    page.evaluate(async (r) => {
      if (r) document.documentElement.setAttribute('data-motion', 'reduced');
      else document.documentElement.removeAttribute('data-motion');
      await window.__frame();
    }, reduced),
};

async function measure(n, home) {
  const app = await startApp({ home });
  const { page } = app;
  const f = {};
  try {
    await page.addInitScript({ content: probe() });
    const trace = await startTrace(page);
    await page.goto(app.url);
    await page.waitForFunction(() => window.__bench.listAt > 0, null, { timeout: 120_000 });
    const listSeenAt = Date.now();
    const bench = await page.evaluate(() => window.__bench);
    await page.evaluate(() => window.__frame());
    f.shown = bench.listAt + (await trace.paintAfterMark('morvane-list'));

    // The browser goes quiet; then a jump to the end of the list shows its
    // last card at full opacity.
    f.quiet = await quietAfter(listSeenAt, listSeenAt + CAP_MS);
    await page.waitForFunction(() => window.__bench.paintedAt > 0);
    f.lower = await page
      .evaluate(
        async ([find, name]) => {
          const scroller = eval(find);
          const t0 = performance.now();
          scroller.scrollTop = scroller.scrollHeight;
          for (;;) {
            const last = [...document.querySelectorAll('.skill-card')].find((c) => c.querySelector('strong').textContent === name);
            if (last && getComputedStyle(last).opacity === '1' && last.checkVisibility()) break;
            await new Promise((r) => requestAnimationFrame(r));
          }
          await window.__frame();
          const ms = performance.now() - t0;
          scroller.scrollTop = 0;
          await window.__frame();
          return ms;
        },
        [findScroller, `skill-${String(n - 1).padStart(4, '0')}`],
      )
      .catch(() => Infinity);
    const built = await page.evaluate(() => window.__bench);
    f.painted = built.paintedAt - (built.scanAt || built.listAt);
    f.pss = largestPssMb(descendants(), isRenderer);

    await page.locator('input[type=search]').focus();
    f.key = (await inPage.type(page, ' ')) ;
    await inPage.type(page, '');
    f.scroll = await inPage.scroll(page);
    await inPage.type(page, NARROW);
    await page.waitForTimeout(1500);
    f.clear = await inPage.type(page, '');
    await page.waitForTimeout(1500);

    // Away to the MCP view and back.
    const entry = (label) =>
      `[...document.querySelectorAll('.sidebar button')].find((b) => b.textContent.trim().startsWith('${label}'))`;
    await page.evaluate(`${entry('MCPs')}.click()`);
    await page.waitForTimeout(800);
    f.back = await page.evaluate(async (find) => {
      const entry = eval(find);
      const t0 = performance.now();
      entry.click();
      while (!document.querySelector('.skill-card')?.checkVisibility()) await new Promise((r) => setTimeout(r, 0));
      await window.__frame();
      return performance.now() - t0;
    }, entry('Skills'));
    await page.waitForTimeout(1500);

    // References: the same key and scroll with reduced motion.
    await inPage.motion(page, true);
    f.keyRef = await inPage.type(page, ' ');
    await inPage.type(page, '');
    f.scrollRef = await inPage.scroll(page);
    await inPage.motion(page, false);

    // References: a static copy of the rendered content column.
    const statics = await page.evaluate(async (narrow) => {
      const main = document.querySelector('main');
      const html = main.innerHTML;
      main.innerHTML = '';
      await window.__frame();
      let t0 = performance.now();
      main.innerHTML = html;
      await window.__frame();
      const built = performance.now() - t0;
      const hidden = [...main.querySelectorAll('.skill-card')].filter((c) => !c.textContent.includes(narrow));
      for (const card of hidden) card.style.display = 'none';
      await window.__frame();
      await new Promise((r) => setTimeout(r, 1000));
      t0 = performance.now();
      for (const card of hidden) card.style.display = '';
      await window.__frame();
      return { built, unhide: performance.now() - t0 };
    }, NARROW);
    f.built = statics.built;
    f.unhide = statics.unhide;
  } finally {
    await app.close();
  }
  return f;
}

// The real window's start-up figures, from the window benchmark.
function windowStart() {
  const run = spawnSync(path.join(here, 'window_start.sh'), [buildDir], { encoding: 'utf8' });
  return `${(run.stdout || '') + (run.stderr || '')}`.trimEnd();
}

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
};
const ms = (v) => (v === Infinity ? `> ${CAP_MS / 1000} s` : v >= 1000 ? `${(v / 1000).toFixed(2)} s` : `${Math.round(v)} ms`);
const mb = (v) => `${Math.round(v)} MB`;

async function main() {
  const homes = new Map(SIZES.map((n) => [n, makeHome(n)]));
  const results = new Map(SIZES.map((n) => [n, []]));
  try {
    for (let run = 0; run < RUNS; run++) {
      for (const n of SIZES) {
        results.get(n).push(await measure(n, homes.get(n).home));
        process.stderr.write(`run ${run + 1}/${RUNS}, ${n} skills done\n`);
      }
    }
    const at = (n, key) => median(results.get(n).map((r) => r[key]));
    const small = SIZES[0];
    const rows = [];
    for (const n of SIZES.slice(1)) {
      rows.push(
        [n, 'start to skills shown, Chromium', ms(at(n, 'shown')), `${small} skills: ${ms(at(small, 'shown'))}`],
        [n, 'last card shown after a jump to the end', ms(at(n, 'lower')), `${small} skills: ${ms(at(small, 'lower'))}`],
        [n, 'first screen painted after the scan answers', ms(at(n, 'painted')), `built from its HTML: ${ms(at(n, 'built'))}`],
        [n, `clearing a narrow search ("${NARROW}")`, ms(at(n, 'clear')), `un-hiding the same cards: ${ms(at(n, 'unhide'))}`],
        [n, 'back to Skills from the MCP view', ms(at(n, 'back')), `${small} skills: ${ms(at(small, 'back'))}`],
        [n, 'key that leaves the result unchanged', ms(at(n, 'key')), `reduced motion: ${ms(at(n, 'keyRef'))}`],
        [n, 'scroll frame time, median', ms(at(n, 'scroll')), `reduced motion: ${ms(at(n, 'scrollRef'))}`],
        [n, 'web process memory (PSS)', mb(at(n, 'pss')), `${small} skills: ${mb(at(small, 'pss'))}`],
        [n, 'CPU quiet after the list appears', ms(at(n, 'quiet')), `${small} skills: ${ms(at(small, 'quiet'))}`],
      );
    }
    console.log(`Skills view in chromium, medians of ${RUNS} interleaved runs\n`);
    console.log('| at | figure | measured | reference in the same run |');
    console.log('|---:|---|---:|---|');
    for (const r of rows) console.log(`| ${r[0].toLocaleString('en')} | ${r.slice(1).join(' | ')} |`);
    console.log(`\nReal window:\n${windowStart()}`);
  } finally {
    for (const { base } of homes.values()) rmSync(base, { recursive: true, force: true });
  }
}

await main();
