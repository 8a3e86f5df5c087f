// The Skills, MCP and Health views in chromium against the real back end, in
// a fixture home with real skills, a plugin and a `claude` listing servers.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { invokeBackEnd, startApp } from '../harness.js';
import { claudeScript, makeFixtureHome, pluginSkillNames, realSkillNames, realSkillsMissing } from '../views-fixture.js';

describe('the views', () => {
  let app;
  let page;
  const problems = [];
  before(async () => {
    const { home } = makeFixtureHome();
    app = await startApp({ home, claudeScript });
    page = app.page;
    page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
    page.on('pageerror', (e) => problems.push(e.message));
    await page.goto(app.url);
    await page.locator('.skill-card').first().waitFor();
  });
  after(() => app.close());

  const installedCount = () => page.locator('.group-head', { hasText: 'Installed' }).locator('.count').textContent();
  // The cards a search hides stay built, out of sight.
  const skillNames = () => page.locator('.skill-card:visible strong').allTextContents();

  test('the scan fills the Skills view: personal cards and one deck for the plugin', async () => {
    assert.equal(await installedCount(), '20 Skills');
    const deck = page.getByRole('button', { name: 'toolkit — open 4 skills', exact: true });
    await deck.waitFor();
    assert.match(await deck.textContent(), /4 Skills · canvas-design, mcp-builder, skill-creator …/);
    assert.equal((await skillNames()).length, 16);
  });

  test('the search narrows the cards and the deck, in any case and with blanks around it', async () => {
    await page.getByPlaceholder('Search skills — name or description').fill('  THEME-factory ');
    assert.deepEqual(await skillNames(), ['theme-factory']);
    assert.equal(await installedCount(), '2 Skills');
    assert.ok(await page.getByRole('button', { name: 'toolkit — open 1 skills', exact: true }).isVisible());
    await page.getByPlaceholder('Search skills — name or description').fill('no skill says this');
    assert.ok(await page.getByText('No skills found.').isVisible());
    await page.getByPlaceholder('Search skills — name or description').fill('');
    assert.equal((await skillNames()).length, 16);
  });

  test('a deck opens its popover from the clicked point, and Escape closes it', async () => {
    const deck = page.getByRole('button', { name: 'toolkit — open 4 skills', exact: true });
    // The deck came back when the last search was cleared: let it rise into place first.
    await deck.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
    await deck.click();
    const dialog = page.getByRole('dialog', { name: 'toolkit' });
    await dialog.waitFor();
    const box = await deck.boundingBox();
    const size = page.viewportSize();
    const origin = await dialog.evaluate((el) => [el.style.getPropertyValue('--ox'), el.style.getPropertyValue('--oy')]);
    const round = (v) => `${Math.floor(v + 0.5)}px`;
    assert.deepEqual(origin, [
      round(box.x + box.width / 2 - size.width / 2),
      round(box.y + box.height / 2 - size.height / 2),
    ]);
    assert.deepEqual(await dialog.locator('.skill-card strong').allTextContents(), pluginSkillNames);
    assert.equal(await dialog.getByRole('button', { name: 'Mark as favorite', exact: true }).count(), 0);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
  });

  test('a skill card opens its details: size, files, age, tools and path', async () => {
    await page.locator('.skill-card[role=button]', { hasText: 'webapp-testing' }).click();
    const dialog = page.getByRole('dialog', { name: 'webapp-testing' });
    await dialog.waitFor();
    const text = await dialog.textContent();
    for (const key of ['Size', 'Files', 'Modified', 'Desc', 'Path']) assert.ok(text.includes(key), key);
    assert.match(text, /\d+(\.\d)? (B|KB|MB)/);
    assert.match(text, /\.claude\/skills\/webapp-testing/);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
  });

  test('a star makes a favourite without opening the card, and the search hides it', async () => {
    const card = page.locator('.skill-card[role=button]', { hasText: 'brand-guidelines' });
    await card.getByRole('button', { name: 'Mark as favorite', exact: true }).click();
    assert.equal(await page.getByRole('dialog').count(), 0);
    const favorites = page.locator('.group-head', { hasText: 'Favorites' });
    assert.equal(await favorites.locator('.count').textContent(), '1');
    await page.getByPlaceholder('Search skills — name or description').fill('webapp');
    assert.equal(await favorites.count(), 0);
    await page.getByPlaceholder('Search skills — name or description').fill('');
    assert.equal(await favorites.count(), 1);
  });

  test('the public skills show the name and description the back end read, unchanged', { skip: realSkillsMissing }, async () => {
    const { json } = await invokeBackEnd(app.env, 'scan_skills');
    const personal = json.filter((s) => s.scope === 'personal' && realSkillNames.includes(s.name));
    assert.equal(personal.length, realSkillNames.length);
    const shown = await page.locator('.skill-card').evaluateAll((cards) =>
      cards.map((c) => [c.querySelector('strong').textContent, c.querySelector('.card-desc').textContent]),
    );
    for (const skill of personal) {
      assert.ok(skill.description.length > 40, `${skill.name} has its real description`);
      assert.ok(shown.some(([name, desc]) => name === skill.name && desc === skill.description), skill.name);
    }
  });

  test('the MCP cards show transport, status and scope', async () => {
    await page.getByText('MCPs', { exact: true }).click();
    const card = (name) => page.locator('.card', { has: page.locator('strong', { hasText: name }) });
    await card('github').waitFor();
    assert.equal(await page.locator('.card:visible strong').count(), 4);
    const cases = [
      ['github', ['stdio', 'connected', 'user']],
      ['linear', ['HTTP', 'auth required', 'user']],
      ['plugin:figma:figma', ['HTTP', 'error', 'plugin', 'Managed · read-only']],
      ['claude.ai Gmail', ['HTTP', 'connected', 'managed', 'Managed · read-only']],
    ];
    for (const [name, texts] of cases) {
      const text = await card(name).textContent();
      for (const t of texts) assert.ok(text.includes(t), `${name}: ${t}`);
    }
    assert.match(await page.locator('.page-head:visible').innerText(), /plugin:\* and claude\.ai servers are managed and read-only\./);
  });

  test('the Health view lists the fat skill and the weak description, never a fix', async () => {
    await page.getByText('Health', { exact: true }).first().click();
    await page.getByText('Weak description — weak-one').waitFor();
    assert.ok(await page.getByText('Fat skill — fat-assets').isVisible());
    const tags = await page.locator('.finding .tag').allTextContents();
    assert.deepEqual([...new Set(tags)], ['crit', 'warn', 'info']);
    assert.equal(await page.getByText('open linter').count(), 0);
  });

  test('nothing the page needed was blocked or failed', () => {
    assert.deepEqual(problems, []);
  });
});
