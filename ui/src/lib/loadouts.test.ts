import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, skill } from './testing/fake-shell';
import { page, resetPage } from './state.svelte';
import {
  blankLoadout,
  deleteLoadout,
  focusAfterDelete,
  isolatableServers,
  myLoadouts,
  newUuid,
  openEditor,
  placesOf,
  profileChips,
  saveLoadout,
  serverChosen,
  skillChosen,
  templateList,
  toggleServer,
  toggleSkill
} from './loadouts';
import type { Loadout, McpServerInfo } from './types';

beforeEach(() => {
  resetPage();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function loadout(over: Partial<Loadout> = {}): Loadout {
  return { ...blankLoadout(() => 'own-1'), name: 'Mine', ...over };
}

const research = loadout({
  id: 'tpl-research',
  name: 'Research',
  builtin: true,
  model: 'opus',
  effort: 'high',
  skills: [{ name: 'pdf', scope: 'personal', plugin: null, path: '' }],
  mcps: [{ name: 'search', scope: 'user', sourcePath: '' }]
});

function server(over: Partial<McpServerInfo>): McpServerInfo {
  return { name: 's', endpoint: 'npx s', transport: 'stdio', status: 'connected', managed: false, scope: 'user', tools: null, ...over };
}

describe('blankLoadout', () => {
  it('is a claude loadout with a fresh v4 id and nothing else set', () => {
    const a = blankLoadout();
    expect(a.id).toMatch(UUID);
    expect(blankLoadout().id).not.toBe(a.id);
    expect({ ...a, id: '' }).toEqual({
      id: '', name: '', note: '', agent: 'claude', workdir: '', skills: [], mcps: [],
      model: null, effort: null, prompt: null, skipPerms: false, builtin: false
    });
  });
});

describe('newUuid', () => {
  it('builds a v4 UUID where the context has no randomUUID', () => {
    const randomUUID = crypto.randomUUID;
    Object.defineProperty(crypto, 'randomUUID', { value: undefined, configurable: true });
    try {
      const ids = new Set(Array.from({ length: 50 }, () => newUuid()));
      expect(ids.size).toBe(50);
      for (const id of ids) expect(id).toMatch(UUID);
    } finally {
      Object.defineProperty(crypto, 'randomUUID', { value: randomUUID, configurable: true });
    }
  });
});

describe('openEditor', () => {
  it('starts a new loadout from nothing', () => {
    openEditor(null);
    expect(page.editingIsNew).toBe(true);
    expect(page.editing?.id).toMatch(UUID);
    expect(page.editing?.name).toBe('');
  });

  it('duplicates a template under a new id, with its choices copied deeply', () => {
    openEditor(research);
    const copy = page.editing!;
    expect(page.editingIsNew).toBe(true);
    expect(copy.id).toMatch(UUID);
    expect(copy).toMatchObject({ name: 'Research (copy)', builtin: false, model: 'opus', effort: 'high' });
    expect(copy.skills).toEqual(research.skills);
    expect(copy.mcps).toEqual(research.mcps);
    copy.skills.push({ name: 'x', scope: 'personal', plugin: null, path: '/x' });
    expect(research.skills).toHaveLength(1);
  });

  it('edits a copy of an own loadout under its own id', () => {
    const own = loadout({ id: 'abc', name: 'Mine', note: 'n' });
    openEditor(own);
    expect(page.editingIsNew).toBe(false);
    expect(page.editing).toEqual(own);
    page.editing!.name = 'changed';
    expect(own.name).toBe('Mine');
  });
});

describe('derived lists', () => {
  it('splits templates from own loadouts and offers only isolatable servers', () => {
    const own = loadout();
    expect(templateList([research, own])).toEqual([research]);
    expect(myLoadouts([research, own])).toEqual([own]);
    const servers = [
      server({ name: 'u', scope: 'user' }),
      server({ name: 'm', scope: 'user', managed: true }),
      server({ name: 'p', scope: 'plugin', managed: true }),
      server({ name: 'l', scope: 'local' }),
      server({ name: 'j', scope: 'project' }),
      server({ name: 'd', scope: '\u2014' })
    ];
    expect(isolatableServers(servers).map((s) => s.name)).toEqual(['u', 'l', 'j']);
  });
});

describe('chips', () => {
  it('shows each chip only when its condition holds, in the fixed order', () => {
    const cases: [Partial<Loadout>, string[]][] = [
      [{}, []],
      [{ model: '', effort: '', prompt: '   ' }, []],
      [{ model: 'opus', effort: 'high', prompt: ' go ', skipPerms: true, builtin: true },
        ['opus', 'effort: high', 'headless', 'skip-perms', 'Template']],
      [{ agent: 'codex', effort: 'high', model: 'gpt-5.5' }, ['gpt-5.5']]
    ];
    for (const [over, want] of cases) expect(profileChips(loadout(over)).map((c) => c.text)).toEqual(want);
    expect(profileChips(loadout({ builtin: true }))).toEqual([{ text: 'Template', accent: true }]);
  });
});

describe('skill picker', () => {
  const first = skill({ name: 'pdf', path: '/a/pdf' });
  const second = skill({ name: 'pdf', scope: 'project', path: '/b/pdf' });
  const other = skill({ name: 'xlsx', path: '/a/xlsx' });

  it('chooses and unchooses two skills of one name together, keeping the clicked one', () => {
    const copy = loadout();
    toggleSkill(copy, second);
    expect(copy.skills).toEqual([{ name: 'pdf', scope: 'project', plugin: null, path: '/b/pdf' }]);
    expect([skillChosen(copy, first), skillChosen(copy, second), skillChosen(copy, other)]).toEqual([true, true, false]);
    toggleSkill(copy, first);
    expect(copy.skills).toEqual([]);
  });

  it('chooses by name a reference saved without a path', () => {
    const copy = loadout({ skills: [{ name: 'pdf', scope: 'personal', plugin: null, path: '' }] });
    expect(skillChosen(copy, first)).toBe(true);
  });

  it('can unchoose a reference whose skill was renamed since', () => {
    const copy = loadout({ skills: [{ name: 'old-name', scope: 'personal', plugin: null, path: '/a/pdf' }] });
    expect(skillChosen(copy, first)).toBe(true);
    toggleSkill(copy, first);
    expect(copy.skills).toEqual([]);
  });
});

describe('server picker', () => {
  it('toggles by name and keeps references to servers not offered', () => {
    const hidden = { name: 'claude.ai Drive', scope: 'managed', sourcePath: '' };
    const copy = loadout({ mcps: [hidden] });
    const search = server({ name: 'search', scope: 'local' });
    toggleServer(copy, search);
    expect(copy.mcps).toEqual([hidden, { name: 'search', scope: 'local', sourcePath: '' }]);
    expect(serverChosen(copy, search)).toBe(true);
    toggleServer(copy, search);
    expect(copy.mcps).toEqual([hidden]);
  });
});

describe('saveLoadout', () => {
  it('refuses a blank name and sends nothing', async () => {
    const fake = installFakeShell({});
    page.editing = loadout({ name: ' \t ' });
    await saveLoadout();
    expect(page.toastText).toBe('Name is missing.');
    expect(page.editing).not.toBeNull();
    expect(fake.calls).toEqual([]);
  });

  it('sends the copy as edited, closes the editor, reloads, then says so', async () => {
    const saved = loadout({ name: '  spaced  ' });
    const fake = installFakeShell({ save_profile: null, list_profiles: [saved] });
    page.editing = saved;
    await saveLoadout();
    expect(fake.calls.map((c) => c.cmd)).toEqual(['save_profile', 'list_profiles']);
    expect(fake.calls[0].args).toEqual({ profile: saved });
    expect(page.editing).toBeNull();
    expect(page.profileList).toEqual([saved]);
    expect(page.toastText).toBe('Saved.');
  });

  it('keeps the editor open with the error when the save fails', async () => {
    installFakeShell({ save_profile: () => { throw 'write /h/.morvane/profiles.json: Permission denied (os error 13)'; } });
    page.editing = loadout();
    await saveLoadout();
    expect(page.toastText).toBe('Save failed: write /h/.morvane/profiles.json: Permission denied (os error 13)');
    expect(page.editing?.name).toBe('Mine');
  });

  it('still says saved when the reload fails', async () => {
    installFakeShell({ save_profile: null });
    page.profileList = [research];
    page.editing = loadout();
    await saveLoadout();
    expect(page.toastText).toBe('Saved.');
    expect(page.profileList).toEqual([research]);
  });
});

describe('deleteLoadout', () => {
  it('deletes without asking and names the loadout once the list is reloaded', async () => {
    const fake = installFakeShell({ delete_profile: null, list_profiles: [] });
    page.profileList = [loadout()];
    await deleteLoadout(loadout({ id: 'abc', name: 'Old' }));
    expect(fake.calls).toEqual([{ cmd: 'delete_profile', args: { id: 'abc' } }, { cmd: 'list_profiles', args: {} }]);
    expect(page.profileList).toEqual([]);
    expect(page.toastText).toBe('"Old" deleted.');
  });

  it('reports a failure and leaves the list as it was', async () => {
    installFakeShell({ delete_profile: () => { throw 'profile not found: abc'; } });
    page.profileList = [research];
    await deleteLoadout(loadout({ id: 'abc' }));
    expect(page.toastText).toBe('Delete failed: profile not found: abc');
    expect(page.profileList).toEqual([research]);
  });
});

describe('list places', () => {
  const [a, b, c, d] = ['a', 'b', 'c', 'd'].map((id) => loadout({ id, name: id.toUpperCase() }));
  const shown = (places: ReturnType<typeof placesOf>) => places.map((p) => (p.loadout ? p.loadout.name : `(${p.key})`));

  it('keeps a held list in place: deleted cards leave gaps and new ones come last', () => {
    expect(shown(placesOf([a, b, c], null))).toEqual(['A', 'B', 'C']);
    expect(shown(placesOf([b, c], ['a', 'b', 'c']))).toEqual(['(a)', 'B', 'C']);
    expect(shown(placesOf([c, d], ['a', 'b', 'c']))).toEqual(['(a)', '(b)', 'C', 'D']);
  });

  it('gives each record of a repeated id a place of its own', () => {
    expect(placesOf([a, a, b], null).map((p) => p.key)).toEqual(['a', 'a#1', 'b']);
  });

  it('sends the keyboard to the card after the deleted one, else the one before', () => {
    const cases: [string, string[], string | null][] = [
      ['a', ['b', 'c'], 'b'],
      ['b', ['a', 'c'], 'c'],
      ['c', ['a', 'b'], 'b'],
      ['a', [], null]
    ];
    for (const [deleted, left, want] of cases) {
      const now = placesOf(left.map((id) => loadout({ id })), null);
      expect(focusAfterDelete(['a', 'b', 'c'], deleted, now), deleted).toBe(want);
    }
    // Held in place, a gap is not a card to go to.
    expect(focusAfterDelete(['a', 'b', 'c'], 'b', placesOf([a], ['a', 'b', 'c']))).toBe('a');
  });
});
