import { beforeEach, describe, expect, it } from 'vitest';
import { skill } from './testing/fake-shell';
import { page, resetPage } from './state.svelte';
import {
  deckCount,
  deckDescription,
  deckLabel,
  favoriteSkills,
  installedCount,
  matchesQuery,
  openPluginPopover,
  plainSkills,
  pluginDecks,
  qualityShort,
  qualityText,
  toggleFavorite,
  visibleSkills
} from './skills';

beforeEach(resetPage);

const personal = skill({ name: 'Brand-Guidelines', description: 'Applies the house colours.', path: '/p/brand' });
const project = skill({ name: 'deploy', scope: 'project', description: 'Ships the BUILD to staging.', path: '/q/deploy' });
const pluginSkill = (name: string, plugin: string) =>
  skill({ name, scope: 'plugin', plugin, path: `/plug/${plugin}/${name}` });

describe('search', () => {
  it('matches name or description, trimmed and in any case', () => {
    const cases: [string, boolean, boolean][] = [
      ['', true, true],
      ['   ', true, true],
      ['  BRAND ', true, false],
      ['build', false, true],
      ['house colours', true, false],
      ['staging.', false, true],
      ['nothing-like-this', false, false]
    ];
    for (const [query, brand, deploy] of cases) {
      expect([matchesQuery(personal, query), matchesQuery(project, query)], query).toEqual([brand, deploy]);
    }
  });

  it('keeps the list order and every repeated record', () => {
    const twin = { ...personal };
    expect(visibleSkills([project, personal, twin], 'e')).toEqual([project, personal, twin]);
  });
});

describe('derived lists', () => {
  it('gathers plugin skills into decks sorted by plugin name, other skills by favourite flag', () => {
    const list = [
      pluginSkill('a', 'zeta'),
      personal,
      pluginSkill('b', 'alpha'),
      project,
      pluginSkill('c', 'zeta'),
      skill({ name: 'empty-plugin', plugin: '', path: '/e' })
    ];
    const decks = pluginDecks(list);
    expect(decks.map((d) => [d.plugin, d.skills.map((s) => s.name)])).toEqual([
      ['alpha', ['b']],
      ['zeta', ['a', 'c']]
    ]);
    const favorites = new Set(['/q/deploy', '/plug/zeta/a']);
    expect(favoriteSkills(list, favorites).map((s) => s.name)).toEqual(['deploy']);
    expect(plainSkills(list, favorites).map((s) => s.name)).toEqual(['Brand-Guidelines', 'empty-plugin']);
  });

  it('drops a favourite the search hides and brings it back when the search clears', () => {
    const favorites = new Set([personal.path]);
    expect(favoriteSkills(visibleSkills([personal, project], 'deploy'), favorites)).toEqual([]);
    expect(favoriteSkills(visibleSkills([personal, project], ''), favorites)).toEqual([personal]);
  });
});

describe('decks', () => {
  const deckOf = (n: number) => ({
    plugin: 'docs',
    skills: Array.from({ length: n }, (_, i) => pluginSkill(`s${i + 1}`, 'docs'))
  });

  it('names the first three skills, with an ellipsis only past three', () => {
    expect(deckDescription(deckOf(1))).toBe('1 Skills · s1');
    expect(deckDescription(deckOf(3))).toBe('3 Skills · s1, s2, s3');
    expect(deckDescription(deckOf(4))).toBe('4 Skills · s1, s2, s3 …');
  });

  it('counts one skill in the singular, and always plural in its label', () => {
    expect([deckCount(1), deckCount(2), deckCount(0)]).toEqual(['1 skill', '2 skills', '0 skills']);
    expect(deckLabel(deckOf(1))).toBe('docs — open 1 skills');
    expect([installedCount(1), installedCount(0), installedCount(7)]).toEqual(['1 Skill', '0 Skills', '7 Skills']);
  });
});

describe('quality', () => {
  it('names good and weak descriptions and calls everything else poor', () => {
    const cases: [string, string, string][] = [
      ['good', 'Good description', 'Good'],
      ['warn', 'Weak description', 'Weak'],
      ['bad', 'Poor description', 'Poor'],
      ['', 'Poor description', 'Poor']
    ];
    for (const [q, text, short] of cases) expect([qualityText(q), qualityShort(q)]).toEqual([text, short]);
  });
});

describe('actions', () => {
  it('toggles a favourite by path', () => {
    toggleFavorite(personal);
    expect([...page.favorites]).toEqual(['/p/brand']);
    toggleFavorite({ ...personal, name: 'renamed' });
    expect(page.favorites.size).toBe(0);
  });

  it('opens a plugin popover from the clicked element', () => {
    window.innerWidth = 1000;
    window.innerHeight = 800;
    const deck = document.createElement('div');
    deck.getBoundingClientRect = () => ({ left: 100, top: 100, width: 200, height: 100 }) as DOMRect;
    const event = new MouseEvent('click');
    Object.defineProperty(event, 'currentTarget', { value: deck });
    openPluginPopover('docs', event);
    expect(page.popOrigin).toEqual({ x: -300, y: -250 });
    expect(page.openPlugin).toBe('docs');
  });
});
