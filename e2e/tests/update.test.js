// The version row against a real HTTPS release feed on 127.0.0.1: a test CA,
// a minisign key and feeds made with the updater's own fixture script.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { buildDir, repoRoot, startApp } from '../harness.js';

const fixtureScript = path.join(repoRoot, 'src/testing/make_update_fixtures.sh');

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitForPort(port) {
  for (let i = 0; i < 100; i++) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => resolve(socket.end() && true));
      socket.on('error', () => resolve(false));
    });
    if (open) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('the feed server did not start');
}

// Serves GET /NAME with the file NAME, which holds a whole HTTP response.
function respondWith(dir, name, type, body) {
  writeFileSync(
    path.join(dir, name),
    Buffer.concat([
      Buffer.from(`HTTP/1.0 200 OK\r\nContent-Type: ${type}\r\nContent-Length: ${body.length}\r\n\r\n`),
      body,
    ]),
  );
}

// One feed server for every case: GET /NAME answers the file NAME.
let feedServer, dir, base;
const b64 = (name) => readFileSync(path.join(dir, name)).toString('base64');
const feed = (version, pkg, signature) => ({
  version,
  notes: 'Fixes.',
  pub_date: '2026-12-01T00:00:00Z',
  platforms: { 'linux-x86_64': { url: `${base}/${pkg}`, signature: b64(signature) } },
});

before(async () => {
  dir = mkdtempSync(path.join(tmpdir(), 'morvane-feed-'));
  execFileSync(fixtureScript, [dir]);
  const port = await freePort();
  base = `https://127.0.0.1:${port}`;
  const feeds = {
    latest: feed('0.2.0', 'pkg', 'package.minisig'),
    tampered: feed('0.2.0', 'pkg-tampered', 'package.minisig'),
    // An old release's package with its own valid signature, offered as new.
    rollback: feed('9.9.9', 'pkg', 'package.old.minisig'),
  };
  for (const [name, body] of Object.entries(feeds)) {
    respondWith(dir, name, 'application/json', Buffer.from(JSON.stringify(body)));
  }
  feedServer = spawn(
    'openssl',
    ['s_server', '-quiet', '-HTTP', '-accept', `127.0.0.1:${port}`, '-cert', 'server.pem', '-key', 'server.key'],
    { cwd: dir, stdio: 'ignore' },
  );
  await waitForPort(port);
});
after(() => {
  feedServer?.kill();
  rmSync(dir, { recursive: true, force: true });
});

// The app with its updater pointed at the feed NAME.
const startWithFeed = (name) =>
  startApp({
    serverEnv: {
      MORVANE_TEST_UPDATER_ENDPOINT: `${base}/${name}`,
      MORVANE_TEST_UPDATER_PUBKEY: b64('a.pub'),
      MORVANE_TEST_UPDATER_CA: path.join(dir, 'ca.pem'),
    },
  });

async function openSettings(app) {
  await app.page.goto(app.url);
  await app.page.getByRole('button', { name: 'Settings' }).click();
  return app.page.getByRole('dialog', { name: 'Settings' });
}

describe('self-update from the settings panel', () => {
  let app;
  before(async () => {
    app = await startWithFeed('latest');
  });
  after(() => app?.close());

  test('the version row reads the version, checks the feed and offers the install', async () => {
    const dialog = await openSettings(app);
    await dialog.getByText('Morvane 0.1.0', { exact: true }).waitFor();
    await dialog.getByText('Signed updates, installed on request.').waitFor();
    await dialog.getByRole('button', { name: 'Check now' }).click();
    await dialog.getByText('Version 0.2.0 is available.').waitFor();
    const install = dialog.getByRole('button', { name: 'Install 0.2.0' });
    await install.waitFor();
    assert.equal(await install.isEnabled(), true);
    const status = dialog.locator('.update-status');
    assert.match((await status.getAttribute('class')) ?? '', /\bsuccess\b/);
  });

  test('a second download of one release replaces the first', async () => {
    const found = await app.invoke('updater:check', { timeout: 15000 });
    assert.ok(found.ok?.rid, JSON.stringify(found));
    // The packages go beside the serving program, the test server.
    const packages = () => readdirSync(buildDir).filter((f) => f.startsWith('.morvane-test-server.update-'));
    const before = packages();
    for (let i = 0; i < 2; i++) {
      assert.deepEqual(await app.invoke('updater:download', { rid: found.ok.rid }), { ok: null });
    }
    const added = packages().filter((f) => !before.includes(f));
    for (const f of added) rmSync(path.join(buildDir, f));
    assert.equal(added.length, 1, added.join(', '));
  });
});

describe('a refused update', () => {
  let app;
  afterEach(() => app?.close());

  test("a package that fails its signature is not installed and the install is offered again", async () => {
    app = await startWithFeed('tampered');
    const dialog = await openSettings(app);
    await dialog.getByRole('button', { name: 'Check now' }).click();
    await dialog.getByRole('button', { name: 'Install 0.2.0' }).click();
    await dialog
      .getByText('Update install failed: the signature does not match the package')
      .waitFor();
    const again = dialog.getByRole('button', { name: 'Install 0.2.0' });
    assert.equal(await again.isEnabled(), true);
    // The download went beside the test server's own executable and is gone.
    const strays = readdirSync(buildDir).filter((f) => f.endsWith('.update'));
    assert.deepEqual(strays, []);
  });

  test("a feed offering another release's signature is not offered", async () => {
    app = await startWithFeed('rollback');
    const dialog = await openSettings(app);
    await dialog.getByRole('button', { name: 'Check now' }).click();
    await dialog
      .getByText(
        'Update check failed: the signature is for morvane 0.0.1 linux-x86_64, not 9.9.9 linux-x86_64',
      )
      .waitFor();
    assert.equal(await dialog.getByRole('button', { name: 'Check now' }).isEnabled(), true);
  });
});
