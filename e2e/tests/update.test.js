// The version row against a real HTTPS release feed on 127.0.0.1: a test CA,
// a minisign key and a feed made by the updater's own fixture script.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { repoRoot, startApp } from '../harness.js';

const fixtureScript = path.join(repoRoot, 'src/shell/updater/testdata/make_fixtures.sh');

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

describe('self-update from the settings panel', () => {
  let app, feedServer, dir;
  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), 'morvane-feed-'));
    execFileSync(fixtureScript, [dir]);
    const port = await freePort();
    const base = `https://127.0.0.1:${port}`;
    const b64 = (name) => readFileSync(path.join(dir, name)).toString('base64');
    const feed = {
      version: '0.2.0',
      notes: 'Fixes.',
      pub_date: '2026-12-01T00:00:00Z',
      platforms: { 'linux-x86_64': { url: `${base}/pkg`, signature: b64('package.minisig') } },
    };
    respondWith(dir, 'latest', 'application/json', Buffer.from(JSON.stringify(feed)));
    feedServer = spawn(
      'openssl',
      ['s_server', '-quiet', '-HTTP', '-accept', `127.0.0.1:${port}`, '-cert', 'server.pem', '-key', 'server.key'],
      { cwd: dir, stdio: 'ignore' },
    );
    await waitForPort(port);
    app = await startApp({
      serverEnv: {
        MORVANE_TEST_UPDATER_ENDPOINT: `${base}/latest`,
        MORVANE_TEST_UPDATER_PUBKEY: b64('a.pub'),
        MORVANE_TEST_UPDATER_CA: path.join(dir, 'ca.pem'),
      },
    });
  });
  after(async () => {
    await app?.close();
    feedServer?.kill();
    rmSync(dir, { recursive: true, force: true });
  });

  test('the version row reads the version, checks the feed and offers the install', async () => {
    const { page } = app;
    await page.goto(app.url);
    await page.getByRole('button', { name: 'Settings' }).click();
    const dialog = page.getByRole('dialog', { name: 'Settings' });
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
});
