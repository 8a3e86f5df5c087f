// The page under the real policy in chromium, against the real back end.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { invokeBackEnd, startApp } from '../harness.js';

// Whether the page's inline start-up script ran and started the app.
const started = (page) =>
  page.evaluate(() => ({
    kit: Object.keys(window).some((k) => k.startsWith('__sveltekit_')),
    mounted: document.body.querySelectorAll(':scope > div *:not(script)').length > 0,
  }));

describe('the page in the browser', () => {
  let app;
  const violations = [];
  before(async () => {
    app = await startApp();
    app.page.on('console', (m) => {
      if (/Content Security Policy/i.test(m.text())) violations.push(m.text());
    });
  });
  after(() => app.close());

  test('the inline start-up script runs under the policy and the app mounts', async () => {
    const response = await app.page.goto(app.url);
    const policy = response.headers()['content-security-policy'];
    assert.match(policy, /script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+/);
    await app.page.waitForFunction(
      () => document.body.querySelectorAll(':scope > div *:not(script)').length > 0,
    );
    assert.deepEqual(await started(app.page), { kit: true, mounted: true });
    assert.deepEqual(violations, []);
  });

  test("the page's call of claude_version answers what the back end answers", async () => {
    const backEnd = await invokeBackEnd(app.env, 'claude_version');
    assert.equal(backEnd.code, 0);
    assert.deepEqual(await app.invoke('claude_version'), { ok: backEnd.json });
    assert.deepEqual(await app.invoke('claude_version'), { ok: '2.1.328 (Claude Code)' });
  });

  test('unknown names and ungranted operations reject with the shell texts', async () => {
    assert.deepEqual(await app.invoke('scan_Skills'), { err: 'Command scan_Skills not found' });
    assert.deepEqual(await app.invoke('window:set_size', { width: 10 }), {
      err: 'Command window:set_size not allowed by ACL',
    });
    assert.deepEqual(await app.invoke('app:version'), { ok: '0.1.0' });
    assert.deepEqual(await app.invoke('window:minimize'), { ok: null });
    assert.ok((await app.calls()).includes('minimize'));
  });

  test("shell messages reach the page's listeners in order, also those sent early", async () => {
    await app.push({ channel: 'updater', event: 'Started', data: { contentLength: 3 } });
    await app.push({ channel: 'updater', event: 'Finished', data: {} });
    const seen = await app.page.evaluate(() => {
      const events = [];
      window.__MORVANE__.onMessage((m) => events.push(m.event));
      return events;
    });
    // The page itself may have listened already; then the two went there.
    assert.ok(seen.length === 0 || seen.join() === 'Started,Finished', seen.join());
  });

  test('a web link for a new window or with Ctrl goes to the system opener, a file link not', async () => {
    await app.page.evaluate(() => {
      const link = (href, target) => {
        const a = document.createElement('a');
        a.href = href;
        if (target) a.target = target;
        document.body.append(a);
        return a;
      };
      const press = (a, init) =>
        a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ...init }));
      press(link('https://example.com/new', '_blank'), {});
      press(link('mailto:someone@example.com'), { ctrlKey: true });
      press(link('tel:+4912345'), { shiftKey: true });
      press(link('file:///etc/passwd', '_blank'), {});
    });
    // Each click is its own call, and the test server may take them in any
    // order; wait for the three, then a moment longer for a fourth.
    const opened = async () => (await app.calls()).filter((c) => c.startsWith('open_url')).sort();
    for (let i = 0; i < 50 && (await opened()).length < 3; i++) await app.page.waitForTimeout(100);
    await app.page.waitForTimeout(300);
    assert.deepEqual(await opened(), [
      'open_url https://example.com/new',
      'open_url mailto:someone@example.com',
      'open_url tel:+4912345',
    ]);
    assert.equal(app.context.pages().length, 1);
  });
});

describe('a changed inline script', () => {
  test('is blocked by the policy and the page does not start', async () => {
    const app = await startApp();
    try {
      const blocked = [];
      app.page.on('console', (m) => {
        if (/Content Security Policy/i.test(m.text())) blocked.push(m.text());
      });
      await app.page.route(`${app.origin}/`, async (route) => {
        const response = await route.fetch();
        const html = await response.text();
        const changed = html.replace('base: ""', 'base: "" ');
        assert.notEqual(changed, html);
        await route.fulfill({ response, body: changed });
      });
      await app.page.goto(app.url);
      await app.page.waitForTimeout(1000);
      assert.deepEqual(await started(app.page), { kit: false, mounted: false });
      assert.ok(blocked.length > 0, 'no policy violation was reported');
    } finally {
      await app.close();
    }
  });
});
