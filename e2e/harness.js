// The browser tests' harness: a fixture home, a fake `claude` on PATH, the
// test server and Debian's chromium with the window shell's bridge.
//
//   const app = await startApp({ claudeVersion: '2.1.328 (Claude Code)' });
//   await app.page.goto(app.url);
//   ...
//   await app.close();
//
// startApp(options):
//   home           a directory to use as HOME (default: a fresh temp dir,
//                  removed by close()); build fixtures in it before or after
//   claudeVersion  what the fake `claude --version` prints (default
//                  "2.1.328 (Claude Code)"); null puts no `claude` on PATH
//   claudeScript   the whole body of the fake `claude` (a POSIX sh script)
//                  instead of the default one
//   serverEnv      more variables for the test server's environment
//   cwd            the test server's working directory (default: this
//                  process's)
//   scrollbars     true draws the engine's scrollbars, as the window does
//                  (headless chromium hides them by default)
// The returned object has page, context, browser, url (the app origin with
// "/"), home, env (the server's environment), calls() (what the page asked
// of the window and the system: ["minimize", "open_url https://…", …]),
// answerDialogs(paths | null), push(message) (a shell message to the page's
// onMessage listeners), invoke(cmd, args) (a call from the page) and close().
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..');
export const buildDir = process.env.MORVANE_BUILD_DIR || path.join(repoRoot, 'build');

// The shell's own page scripts, exactly as the window injects them.
const bridgeScript = readFileSync(path.join(repoRoot, 'src/shell/bridge.js'), 'utf8');
const openerScript = readFileSync(path.join(repoRoot, 'src/shell/opener.js'), 'utf8');

export const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

function fakeClaude(dir, version, script) {
  const bin = path.join(dir, 'bin');
  mkdirSync(bin, { recursive: true });
  const body =
    script ??
    `#!/bin/sh\nif [ "$1" = "--version" ]; then echo '${version}'; exit 0; fi\n` +
      `if [ "$1" = "mcp" ] && [ "$2" = "list" ]; then echo 'No MCP servers configured.'; exit 0; fi\nexit 1\n`;
  writeFileSync(path.join(bin, 'claude'), body);
  chmodSync(path.join(bin, 'claude'), 0o755);
  return bin;
}

function startServer(env, cwd) {
  return new Promise((resolve, reject) => {
    const server = spawn(path.join(buildDir, 'morvane-test-server'), [], {
      env,
      cwd,
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`morvane-test-server ended with ${code}`)));
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /listening (http:\/\/\S+)/.exec(out);
      if (match) resolve({ server, origin: match[1] });
    });
  });
}

export async function startApp(options = {}) {
  const scratch = mkdtempSync(path.join(tmpdir(), 'morvane-e2e-'));
  const home = options.home ?? path.join(scratch, 'home');
  mkdirSync(home, { recursive: true });
  const version = options.claudeVersion === undefined ? '2.1.328 (Claude Code)' : options.claudeVersion;
  const pathDirs = ['/usr/bin', '/bin'];
  if (version !== null || options.claudeScript) {
    pathDirs.unshift(fakeClaude(scratch, version, options.claudeScript));
  }
  const env = { HOME: home, PATH: pathDirs.join(':'), LANG: 'C.UTF-8', ...options.serverEnv };
  const { server, origin } = await startServer(env, options.cwd);

  const post = (route, body, headers = {}) =>
    fetch(origin + route, { method: 'POST', body, headers }).then((r) => r.text());

  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: chromiumArgs,
    ignoreDefaultArgs: options.scrollbars ? ['--hide-scrollbars'] : [],
  });
  const context = await browser.newContext({ viewport: { width: 1180, height: 820 } });
  // The binding and the init scripts are not subject to the page's policy,
  // just as the window's user scripts are not. As in the window, the binding
  // is reachable from every frame and carries the top frame's address, and
  // the bridge and opener scripts go into the top frame only. Each message
  // carries its place in the page's order, which the server keeps as the
  // window does.
  let sent = 0;
  await context.exposeBinding('__morvanePost', (source, text) =>
    post('/ipc', text, {
      'X-Morvane-Page-Uri': source.page.url(),
      'X-Morvane-Seq': String(sent++),
    }),
  );
  const topFrameOnly = (script) => `if (window === window.top) {\n${script}\n}`;
  await context.addInitScript({
    content: topFrameOnly('window.__MORVANE_TRANSPORT__ = (text) => window.__morvanePost(text);'),
  });
  await context.addInitScript({ content: topFrameOnly(bridgeScript) });
  await context.addInitScript({ content: topFrameOnly(openerScript) });
  const page = await context.newPage();

  return {
    page,
    context,
    browser,
    home,
    env,
    url: origin + '/',
    origin,
    calls: () => fetch(origin + '/__calls').then((r) => r.json()),
    answerDialogs: (paths) => post('/__dialog', JSON.stringify(paths)),
    push: (message) => page.evaluate((m) => window.__MORVANE_DELIVER__(m), message),
    invoke: (cmd, args = {}) =>
      page.evaluate(
        ([c, a]) =>
          window.__MORVANE__.invoke(c, a).then(
            (value) => ({ ok: value }),
            (error) => ({ err: error }),
          ),
        [cmd, args],
      ),
    async close() {
      await browser.close().catch(() => {});
      server.removeAllListeners('exit');
      server.kill();
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

// Runs the development tool with the harness's environment, for comparing
// the page's answers with the back end's own.
export function invokeBackEnd(env, name, args = '{}') {
  return new Promise((resolve) => {
    const child = spawn(path.join(buildDir, 'morvane-invoke'), [name, args], { env });
    let out = '';
    child.stdout.on('data', (c) => (out += c));
    child.on('exit', (code) => resolve({ code, json: out ? JSON.parse(out) : undefined }));
  });
}

// The process ids below `root`, itself included, read from /proc.
export function descendants(root) {
  const parent = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  const out = [root];
  for (let i = 0; i < out.length; i++) for (const [pid, ppid] of parent) if (ppid === out[i]) out.push(pid);
  return out;
}

// The largest proportional set size, in MB, among the processes of `pids`
// that `isPage(pid)` names as the page's (a web process, a renderer); 0 when
// none is. Processes that end while they are read count as none.
export function largestPssMb(pids, isPage) {
  let best = 0;
  for (const pid of pids) {
    try {
      if (!isPage(pid)) continue;
      const kb = Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
      best = Math.max(best, kb / 1024);
    } catch {}
  }
  return best;
}

/** Whether `pid` is one of Chromium's renderers. */
export const isRenderer = (pid) => readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer');
