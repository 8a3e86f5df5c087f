// What keeps the shell's bridge to the program's own code, in chromium under
// the page's real policy. Neither the window nor the test server can tell
// which frame sent a message (a frame of the page's own origin could use
// the top frame's bridge through window.parent in any case), so the bridge
// is guarded by keeping everything else out of every frame: the bridge goes
// into the top frame only, frames load only from the page's own origin, and
// no script but the program's own runs in them.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startApp } from '../harness.js';

describe('frames and the bridge', () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.page.goto(app.url);
    await app.page.waitForFunction(() => window.__MORVANE__ !== undefined);
  });
  after(() => app.close());

  // Adds a frame to the page, lets it load, and answers what happened: the
  // policy's refusals and whether the frame has the bridge or ran a script.
  const addFrame = (page, attributes) =>
    page.evaluate(async (attrs) => {
      const refused = [];
      const note = (e) => refused.push(e.effectiveDirective);
      document.addEventListener('securitypolicyviolation', note);
      const frame = document.createElement('iframe');
      Object.assign(frame, attrs);
      const loaded = new Promise((resolve) => frame.addEventListener('load', resolve));
      document.body.appendChild(frame);
      await Promise.race([loaded, new Promise((r) => setTimeout(r, 2000))]);
      await new Promise((r) => setTimeout(r, 200));
      document.removeEventListener('securitypolicyviolation', note);
      let bridge = null;
      try {
        bridge = frame.contentWindow.__MORVANE__ !== undefined;
      } catch {
        bridge = 'unreachable';
      }
      const ran = window.__frameScriptRan === true;
      frame.remove();
      return { refused, bridge, ran };
    }, attributes);

  test("a frame of the page's own origin has no bridge of its own", async () => {
    const result = await addFrame(app.page, { src: '/' });
    assert.equal(result.bridge, false);
    assert.deepEqual(await app.invoke('app:version'), { ok: '0.1.0' }, 'the top frame still answers');
  });

  test('a frame from another origin is refused by the policy', async () => {
    const result = await addFrame(app.page, { src: 'https://example.org/' });
    assert.ok(result.refused.includes('frame-src'), JSON.stringify(result));
  });

  test("a script written into a frame does not run: the frame keeps the page's policy", async () => {
    const result = await addFrame(app.page, {
      srcdoc: '<script>parent.__frameScriptRan = true; parent.__MORVANE__.invoke("scan_skills")</script>',
    });
    assert.equal(result.ran, false);
    assert.equal(result.bridge, false);
  });
});
