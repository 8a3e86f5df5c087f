// The Agent Starter view, the loadout editor and the launch dialog in chromium
// against the real back end; a fake terminal records the launch instead of
// opening a window.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startApp } from '../harness.js';
import { claudeScript, installFakeTerminal, makeFixtureHome } from '../views-fixture.js';

describe('the Agent Starter', () => {
  let app;
  let page;
  let project;
  let record;
  before(async () => {
    const fixture = makeFixtureHome();
    project = fixture.project;
    record = path.join(fixture.home, 'terminal-record');
    app = await startApp({ home: fixture.home, claudeScript });
    installFakeTerminal(app.env.PATH.split(':')[0], record);
    page = app.page;
    await page.goto(app.url);
    await page.getByText('Agent Starter', { exact: true }).click();
    await page.getByRole('heading', { name: 'Templates' }).waitFor();
  });
  after(() => app.close());

  const card = (name) => page.locator('article', { has: page.getByRole('heading', { name, exact: true }) });
  const editor = () => page.getByRole('dialog', { name: /Loadout$/ });
  const toast = () => page.getByRole('status');
  const closeToast = () => toast().getByRole('button', { name: 'Close' }).click();
  const skillRow = (name) => page.getByRole('group', { name: 'Skills' }).getByRole('checkbox', { name: new RegExp(`^${name} `) });
  const serverRow = (name) => page.getByRole('group', { name: 'MCPs' }).getByRole('checkbox', { name: new RegExp(`^${name} `) });

  test('a duplicated template is edited, saved and shown as an own loadout', async () => {
    const research = (await app.invoke('list_profiles')).ok.find((p) => p.name === 'Research');
    await card('Research').getByRole('button', { name: 'Duplicate' }).click();
    await editor().getByRole('heading', { name: 'New Loadout' }).waitFor();
    assert.equal(await page.locator('#lo-name').inputValue(), 'Research (copy)');
    await page.locator('#lo-name').fill('Deep dive');
    await page.locator('#lo-model').fill('sonnet');
    await page.locator('#lo-effort').selectOption('medium');
    await page.locator('#lo-prompt').fill('Summarise the repository');
    await page.locator('#lo-workdir').fill(project);
    await skillRow('webapp-testing').click();
    // The template's github is chosen by name; its microsoft-learn is not listed here, so it has no row.
    assert.equal(await serverRow('github').getAttribute('aria-checked'), 'true');
    await serverRow('github').click();
    await serverRow('linear').click();
    await editor().getByRole('button', { name: 'Save' }).click();
    await toast().getByText('Saved.').waitFor();
    await closeToast();

    const text = await card('Deep dive').innerText();
    for (const t of ['sonnet', 'effort: medium', 'headless']) assert.ok(text.includes(t), t);
    const figures = `${research.skills.length + 1}\\s*SKILLS\\s*2\\s*MCPS\\s*claude\\s*AGENT`;
    assert.match(text, new RegExp(figures, 'i'));
    const stored = JSON.parse(readFileSync(path.join(app.home, '.morvane', 'profiles.json'), 'utf8'));
    assert.equal(stored.length, 1);
    assert.deepEqual(
      [stored[0].name, stored[0].builtin, stored[0].model, stored[0].effort, stored[0].mcps.map((m) => m.name)],
      ['Deep dive', false, 'sonnet', 'medium', ['microsoft-learn', 'linear']],
    );
    assert.match(stored[0].id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  test('an edit that is cancelled changes nothing', async () => {
    await card('Deep dive').getByRole('button', { name: 'Edit' }).click();
    await editor().getByRole('heading', { name: 'Edit Loadout' }).waitFor();
    await page.locator('#lo-name').fill('Something else');
    await editor().getByRole('button', { name: 'Cancel' }).click();
    await editor().waitFor({ state: 'detached' });
    assert.equal(await card('Deep dive').count(), 1);
    assert.equal(await card('Something else').count(), 0);
  });

  test('a launch into a configured directory asks for trust, then starts the terminal', async () => {
    await card('Deep dive').getByRole('button', { name: 'Launch' }).click();
    const dialog = page.getByRole('dialog', { name: 'Launch: Deep dive' });
    await dialog.getByText('Project config in this directory:').waitFor();
    assert.match(await dialog.innerText(), /Project config in this directory: CLAUDE\.md\. These are loaded/);
    assert.equal(await page.locator('#launch-workdir').inputValue(), project);
    await dialog.getByRole('button', { name: 'Launch' }).click();
    await dialog.getByText('Please confirm trust.').waitFor();
    assert.equal(existsSync(record), false);

    // The box is drawn in the palette's colours, not the toolkit's white square, and ticking it
    // answers the error.
    const box = dialog.getByRole('checkbox');
    // Read once its colour change has run.
    const ground = () =>
      box.evaluate(async (el) => {
        await Promise.all(el.getAnimations().map((a) => a.finished));
        return getComputedStyle(el).backgroundColor;
      });
    assert.equal(await ground(), 'rgb(23, 27, 34)');
    await dialog.getByText('I trust this directory — launch with headless.').click();
    assert.equal(await box.isChecked(), true);
    assert.equal(await ground(), 'rgb(201, 162, 75)');
    assert.equal(await dialog.getByText('Please confirm trust.').count(), 0);
    await dialog.getByRole('button', { name: 'Launch' }).click();
    await toast()
      .getByText(`claude launched in ${project}`)
      .waitFor({ timeout: 10_000 })
      .catch(async (e) => assert.fail(`${e.message}\n${await dialog.innerText().catch(() => '')}`));
    await dialog.waitFor({ state: 'detached' });
    await closeToast();

    for (let i = 0; i < 100 && !existsSync(record); i++) await new Promise((r) => setTimeout(r, 50));
    const [cwd, ...args] = readFileSync(record, 'utf8').trim().split('\n');
    assert.equal(cwd, project);
    const script = args.at(-1);
    assert.match(script, /\.morvane\/launch\/[^/]+\/runtime\/launcher\.sh$/);
    assert.ok(existsSync(script), script);
  });

  test('deleting a loadout asks nothing and names it in the toast', async () => {
    await card('Deep dive').getByRole('button', { name: 'Delete' }).click();
    await toast().getByText('"Deep dive" deleted.').waitFor();
    await closeToast();
    assert.equal(await card('Deep dive').count(), 0);
  });

  test('a codex loadout hides the pickers and shows the callout, keeping the choices', async () => {
    await page.getByRole('button', { name: /New Loadout/ }).click();
    assert.equal(
      (await editor().locator('.picker-hint').innerText()).replace(/\s+/g, ' '),
      'Plugin/managed servers (plugin:*, claude.ai) are not isolatable and are hidden.',
    );
    await skillRow('webapp-testing').click();
    await page.locator('#lo-agent').selectOption('codex');
    assert.equal(await page.getByRole('checkbox').count(), 0);
    assert.ok(await editor().getByText('Skill and MCP isolation apply to').isVisible());
    assert.ok(await page.locator('#lo-effort').isDisabled());
    assert.equal(await page.locator('#lo-model').getAttribute('placeholder'), 'e.g. gpt-5.5');
    await page.locator('#lo-agent').selectOption('claude');
    assert.equal(await skillRow('webapp-testing').getAttribute('aria-checked'), 'true');
    await page.keyboard.press('Escape');
    await editor().waitFor({ state: 'detached' });
  });
});
