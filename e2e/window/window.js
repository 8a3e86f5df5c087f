// The real window for scripts written in JavaScript: Xvfb with openbox, the
// program started in a chosen home with WebKitGTK's remote inspector on a
// port of its own, real XTest keys and clicks through xdotool, and a look
// into the page through the inspector (inspector.js).
//
//   const display = await startDisplay();
//   const app = await startWindow({ display: display.display, home, bin, program });
//   await app.page.evaluate('document.title');
//   app.key('Tab'); app.click(x, y);   // x, y in the page's CSS pixels
//   await app.close(); display.close();
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { descendants, largestPssMb } from '../harness.js';
import { connectInspector } from './inspector.js';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Whatever this script started ends with it, also when it is stopped.
const started = new Set();
const track = (child) => {
  started.add(child);
  child.once('exit', () => started.delete(child));
  return child;
};
process.once('exit', () => {
  for (const child of started) child.kill();
});
for (const [signal, code] of [['SIGINT', 130], ['SIGTERM', 143]]) process.once(signal, () => process.exit(code));

/**
 * Xvfb at 1600 × 1200 with openbox managing it; close() ends both. The
 * display is the first free one, or MORVANE_DISPLAY's number when set.
 */
export async function startDisplay() {
  const fixed = process.env.MORVANE_DISPLAY;
  const xvfb = track(spawn('Xvfb', [...(fixed ? [`:${fixed}`] : ['-displayfd', '3']), '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  }));
  let number = fixed ?? '';
  if (!fixed) {
    for await (const chunk of xvfb.stdio[3]) {
      number += chunk.toString();
      if (number.includes('\n')) break;
    }
  }
  const display = `:${number.trim()}`;
  for (let i = 0; i < 300 && !existsSync(`/tmp/.X11-unix/X${number.trim()}`); i++) await sleep(100);
  const wm = track(spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' }));
  for (let i = 0; i < 300; i++) {
    try {
      if (execFileSync('xprop', ['-display', display, '-root', '_NET_SUPPORTING_WM_CHECK'], { stdio: 'pipe' }).includes('window')) break;
    } catch {}
    await sleep(100);
  }
  return {
    display,
    close() {
      wm.kill();
      xvfb.kill();
    },
  };
}

async function freePort() {
  const server = createServer().listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  return port;
}

/**
 * Starts `program` (the built morvane) with HOME at `home` and `bin` first
 * on PATH, and waits until its window is mapped and its page can be looked
 * into. The answer: page (the inspector client), window (the X window id),
 * startedAt (Date.now() at the start), key(...names), type(text),
 * click(x, y), webProcessMb() (the web process's PSS) and close().
 */
export async function startWindow({ display, home, bin, program }) {
  const port = await freePort();
  const runtime = mkdtempSync(path.join(tmpdir(), 'morvane-window-'));
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    PATH: `${bin}:/usr/bin:/bin`,
    LANG: 'C.UTF-8',
    XDG_RUNTIME_DIR: runtime,
    WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
  };
  for (const name of ['USERPROFILE', 'WAYLAND_DISPLAY', 'XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME']) delete env[name];
  const startedAt = Date.now();
  const child = track(spawn(program, [], { env, stdio: ['ignore', 'ignore', 'pipe'] }));
  let stderr = '';
  child.stderr.on('data', (data) => (stderr += data));
  const xdo = (...args) => execFileSync('xdotool', args, { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  let window = '';
  for (let i = 0; i < 1500 && !window; i++) {
    if (child.exitCode !== null) throw new Error(`the program ended before its window showed: ${stderr}`);
    try {
      window = xdo('search', '--onlyvisible', '--name', '^Morvane$').split('\n')[0];
    } catch {
      await sleep(20);
    }
  }
  if (!window) throw new Error('no window titled Morvane appeared');
  const page = await connectInspector(port);
  xdo('windowactivate', '--sync', window);

  return {
    page,
    window,
    startedAt,
    /** Presses keys with real XTest events, 40 ms apart, in the focused window. */
    key: (...names) => xdo('key', '--clearmodifiers', '--delay', '40', ...names),
    type: (text) => xdo('type', '--delay', '40', text),
    /** A real click at a point of the page (its CSS pixels are the window's). */
    click: (x, y) => xdo('mousemove', '--window', window, String(Math.round(x)), String(Math.round(y)), 'click', '1'),
    webProcessMb: () =>
      largestPssMb(descendants(child.pid), (pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')),
    async close() {
      page.close();
      if (child.exitCode === null) {
        child.kill();
        await once(child, 'exit');
      }
      rmSync(runtime, { recursive: true, force: true });
    },
  };
}
