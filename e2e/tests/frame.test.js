// The page frame, the main page and the settings in chromium, against the
// real back end in a fixture home: start-up loads, sidebar, title bar,
// Escape, the error page and the settings that survive a reload.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startApp } from '../harness.js';

// The frame needs only a few skills of its own: a clone on its own has no
// public skills beside it, and these tests read none of their content.
const skillNames = ['algorithmic-art', 'canvas-design', 'mcp-builder'];

// A fake `claude` that prints a progress line and three servers.
const claudeScript = `#!/bin/sh
if [ "$1" = "--version" ]; then echo '2.1.328 (Claude Code)'; exit 0; fi
if [ "$1" = "mcp" ] && [ "$2" = "list" ]; then
  echo 'Checking MCP server health...'
  echo ''
  echo 'github: npx -y @modelcontextprotocol/server-github - ✓ Connected'
  echo 'docs: https://docs.example.test/mcp (HTTP) - ! Needs authentication'
  echo 'claude.ai Gmail: https://gmail.example.test/mcp - ✗ Failed to connect'
  exit 0
fi
exit 1
`;

function fixtureHome(home) {
  for (const name of skillNames) {
    const dir = path.join(home, '.claude/skills', name);
    mkdirSync(dir, { recursive: true });
    writeFileSync(path.join(dir, 'SKILL.md'), `---\nname: ${name}\ndescription: Use when a task calls for ${name.replace('-', ' ')} work.\n---\n`);
  }
  writeFileSync(path.join(home, '.claude.json'), JSON.stringify({ mcpServers: { github: {} } }));
}

describe('frame, main page and settings', () => {
  let app;
  const problems = [];
  before(async () => {
    app = await startApp({ claudeScript });
    fixtureHome(app.home);
    app.page.on('console', (m) => {
      if (m.type() === 'error' || /Content Security Policy/i.test(m.text())) problems.push(m.text());
    });
    app.page.on('pageerror', (e) => problems.push(e.message));
  });
  after(() => app.close());

  const badge = (name) =>
    app.page.getByRole('button', { name: new RegExp('^' + name) }).locator('.badge').textContent();

  test('the start-up loads fill the sidebar counts and the footer', async () => {
    await app.page.goto(app.url);
    const footer = app.page.locator('.foot');
    await footer.getByText('claude 2.1.328 · read-only').waitFor();
    assert.equal(await badge('Skills'), String(skillNames.length));
    await app.page.waitForFunction(() => document.querySelector('.foot')?.textContent?.includes('3 Server'));
    assert.equal(await badge('MCPs'), '3');
    assert.match((await footer.textContent()).replace(/\s+/g, ' '), /3 Skills · 3 Server/);
    assert.equal(await app.page.title(), 'Morvane');
  });

  test('both typefaces come from the page\'s own font files', async () => {
    const faces = await app.page.evaluate(async () => {
      await document.fonts.ready;
      await Promise.all([document.fonts.load("14px 'Hanken Grotesk'"), document.fonts.load("600 40px 'Cormorant Garamond'")]);
      return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/["']/g, ''));
    });
    assert.ok(faces.includes('Hanken Grotesk'), faces.join(', '));
    assert.ok(faces.includes('Cormorant Garamond'), faces.join(', '));
    const fontFiles = await app.page.evaluate(() =>
      performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname).filter((p) => p.endsWith('.woff2')),
    );
    assert.ok(fontFiles.length > 0);
    for (const p of fontFiles) assert.match(p, /^\/fonts\/(hankengrotesk|cormorantgaramond)-[0-9a-f]{8}\.woff2$/);
  });

  test('the sidebar switches views and Settings is never the active entry', async () => {
    const { page } = app;
    for (const [label, heading] of [['MCPs', 'MCP Server'], ['Agent Starter', 'Agent Starter'], ['Health', 'Health'], ['Skills', 'Skills']]) {
      await page.getByRole('button', { name: new RegExp('^' + label) }).click();
      await page.getByRole('heading', { level: 1, name: heading, exact: true }).waitFor();
      assert.equal(await page.locator('.sidebar .entry.active').count(), 1);
    }
  });

  test('the title bar buttons reach the window; the bar lies above an open overlay', async () => {
    const { page } = app;
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('dialog').waitFor();
    await page.getByRole('button', { name: 'Minimize' }).click();
    await page.getByRole('button', { name: 'Maximize' }).click();
    // The clicks' calls reach the test server a moment later.
    let calls = await app.calls();
    for (let i = 0; i < 50 && !(calls.includes('minimize') && calls.some((c) => /maximize/.test(c))); i++) {
      await page.waitForTimeout(100);
      calls = await app.calls();
    }
    assert.ok(calls.includes('minimize'), calls.join(', '));
    assert.ok(calls.some((c) => /maximize/.test(c)), calls.join(', '));
    // Escape leaves the settings panel open.
    await page.keyboard.press('Escape');
    assert.equal(await page.getByRole('dialog').count(), 1);
    await page.getByRole('dialog').getByRole('button', { name: 'Close' }).click();
    assert.equal(await page.getByRole('dialog').count(), 0);
  });

  test('Escape closes a skill popover', async () => {
    const { page } = app;
    await page.getByRole('heading', { level: 1, name: 'Skills', exact: true }).waitFor();
    await page.locator('.card', { hasText: 'mcp-builder' }).first().click();
    await page.getByRole('dialog').waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
  });

  test('theme, motion and backdrop switch at once and survive a reload', async () => {
    const { page } = app;
    const root = () =>
      page.evaluate(() => ['data-theme', 'data-motion', 'data-backdrop'].map((a) => document.documentElement.getAttribute(a)));
    assert.deepEqual(await root(), ['dark', 'full', 'on']);
    const bg = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const darkBg = await bg();
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('button', { name: 'Light', exact: true }).click();
    await page.getByRole('switch', { name: 'Reduce motion' }).click();
    await page.getByRole('switch', { name: 'Background pattern' }).click();
    assert.deepEqual(await root(), ['light', 'reduced', 'off']);
    assert.notEqual(await bg(), darkBg);
    assert.equal(await page.locator('.ascii-backdrop').isVisible(), false);
    const stored = await page.evaluate(() => localStorage.getItem('morvane.settings'));
    assert.equal(stored, '{"theme":"light","reduceMotion":true,"showBackdrop":false,"autoUpdate":true}');

    await page.reload();
    await page.locator('.foot').waitFor();
    assert.deepEqual(await root(), ['light', 'reduced', 'off']);
    // Reduced motion: the cards are drawn at once, whatever their position; a
    // card lets its rise go once it has ended, so few may still carry it.
    await page.locator('.card').first().waitFor();
    const delays = await page.$$eval('.rise', (els) => els.map((e) => getComputedStyle(e).animationDelay));
    assert.ok(delays.every((d) => d === '0s'), delays.join(' '));
    await page.waitForFunction(
      () => [...document.querySelectorAll('.card')].every((e) => getComputedStyle(e).opacity === '1'),
      null,
      { timeout: 5000 },
    );
    await page.getByRole('button', { name: 'Settings' }).click();
    assert.equal(await page.getByRole('switch', { name: 'Reduce motion' }).getAttribute('aria-checked'), 'true');
    // Put everything back for the tests after this one.
    await page.getByRole('button', { name: 'Dark', exact: true }).click();
    await page.getByRole('switch', { name: 'Reduce motion' }).click();
    await page.getByRole('switch', { name: 'Background pattern' }).click();
    assert.deepEqual(await root(), ['dark', 'full', 'on']);
    assert.equal(await page.locator('.ascii-backdrop').isVisible(), true);
  });

  test('the backdrop emblem follows the window width between 11 and 26 px', async () => {
    const { page } = app;
    const size = () => page.locator('.ascii-backdrop pre').evaluate((e) => getComputedStyle(e).fontSize);
    for (const [width, want] of [[600, '11px'], [1180, '17.7px'], [1800, '26px']]) {
      await page.setViewportSize({ width, height: 820 });
      assert.equal(await size(), want, `at ${width} px`);
    }
    await page.setViewportSize({ width: 1180, height: 820 });
  });

  test('another path shows the error page inside the frame', async () => {
    const { page } = app;
    await page.goto(app.url + 'nowhere');
    await page.getByRole('heading', { level: 1, name: '404' }).waitFor();
    assert.equal(await page.getByText('Not Found').count(), 1);
    assert.equal(await page.getByRole('button', { name: 'Close' }).count(), 1); // the title bar stays
    problems.splice(0); // the error page writes its error to the console on purpose
  });

  test('the policy blocked nothing the page needs', () => {
    assert.deepEqual(problems, []);
  });
});
