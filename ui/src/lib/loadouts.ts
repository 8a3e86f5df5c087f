import * as shell from './shell';
import { holdClicks } from './clickGuard';
import { page, reloadProfiles, whileOut } from './state.svelte';
import type { Loadout, McpServerInfo, SkillInfo } from './types';

export function templateList(profiles: readonly Loadout[]): Loadout[] {
  return profiles.filter((loadout) => loadout.builtin);
}

export function myLoadouts(profiles: readonly Loadout[]): Loadout[] {
  return profiles.filter((loadout) => !loadout.builtin);
}

const ISOLATABLE_SCOPES = new Set(['user', 'local', 'project']);

/** Servers a launch can carry into its own configuration: plugin and hosted ones cannot be copied. */
export function isolatableServers(servers: readonly McpServerInfo[]): McpServerInfo[] {
  return servers.filter((server) => !server.managed && ISOLATABLE_SCOPES.has(server.scope));
}

/**
 * A random version-4 UUID. `crypto.randomUUID` exists only in secure contexts; where the page's
 * origin does not count as one, the same form is built from `crypto.getRandomValues`.
 */
export function newUuid(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const hex = [...b].map((x) => x.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export function blankLoadout(newId: () => string = newUuid): Loadout {
  return {
    id: newId(),
    name: '',
    note: '',
    agent: 'claude',
    workdir: '',
    skills: [],
    mcps: [],
    model: null,
    effort: null,
    prompt: null,
    skipPerms: false,
    builtin: false
  };
}

/**
 * The working copy the editor starts from. A template or nothing gives a new loadout with a
 * fresh id; an own loadout keeps its id, so saving replaces the stored one.
 */
function editorCopy(
  loadout: Loadout | null,
  newId: () => string = newUuid
): { copy: Loadout; isNew: boolean } {
  if (loadout === null) return { copy: blankLoadout(newId), isNew: true };
  // A JSON round trip: the record is plain JSON, and it also unwraps reactive proxies.
  const copy: Loadout = JSON.parse(JSON.stringify(loadout));
  if (!loadout.builtin) return { copy, isNew: false };
  return { copy: { ...copy, id: newId(), name: `${loadout.name} (copy)`, builtin: false }, isNew: true };
}

const present = (text: string | null): text is string => text !== null && text !== '';

export function isHeadless(loadout: Loadout): boolean {
  return loadout.prompt !== null && loadout.prompt.trim() !== '';
}

/** The chips of a profile card, in their fixed order. */
export function profileChips(loadout: Loadout): { text: string; accent: boolean }[] {
  const chips: { text: string; accent: boolean }[] = [];
  if (present(loadout.model)) chips.push({ text: loadout.model, accent: false });
  if (present(loadout.effort) && loadout.agent === 'claude')
    chips.push({ text: `effort: ${loadout.effort}`, accent: false });
  if (isHeadless(loadout)) chips.push({ text: 'headless', accent: false });
  if (loadout.skipPerms) chips.push({ text: 'skip-perms', accent: false });
  if (loadout.builtin) chips.push({ text: 'Template', accent: true });
  return chips;
}

/** A skill row is chosen by path, or by name for references saved without one. */
export function skillChosen(copy: Loadout, skill: SkillInfo): boolean {
  return copy.skills.some((ref) => ref.path === skill.path || ref.name === skill.name);
}

/**
 * Every skill of one name goes in or out together; the reference added is the clicked row's.
 * A chosen row drops the references that made it chosen, by name and by path, so a reference
 * whose skill was renamed since it was saved can still be unchosen.
 */
export function toggleSkill(copy: Loadout, skill: SkillInfo): void {
  if (skillChosen(copy, skill)) {
    copy.skills = copy.skills.filter((ref) => ref.name !== skill.name && ref.path !== skill.path);
  } else {
    copy.skills = [
      ...copy.skills,
      { name: skill.name, scope: skill.scope, plugin: skill.plugin, path: skill.path }
    ];
  }
}

export function serverChosen(copy: Loadout, server: McpServerInfo): boolean {
  return copy.mcps.some((ref) => ref.name === server.name);
}

export function toggleServer(copy: Loadout, server: McpServerInfo): void {
  if (serverChosen(copy, server)) {
    copy.mcps = copy.mcps.filter((ref) => ref.name !== server.name);
  } else {
    copy.mcps = [...copy.mcps, { name: server.name, scope: server.scope, sourcePath: '' }];
  }
}

// Actions of the Agent Starter view and the editor.

/** Opens the editor on a working copy: nothing given, a template, or an own loadout. */
export function openEditor(loadout: Loadout | null, newId?: () => string): void {
  const { copy, isNew } = editorCopy(loadout, newId);
  page.editingIsNew = isNew;
  page.editing = copy;
}

/**
 * Sends the working copy exactly as edited; the list changes only through the reload. Closing
 * the editor and the reload both move what lies under the pointer, so each holds clicks back.
 */
export async function saveLoadout(): Promise<void> {
  const copy = page.editing;
  if (copy === null || page.callsOut.has('save')) return;
  if (copy.name.trim() === '') {
    page.toastText = 'Name is missing.';
    return;
  }
  try {
    await whileOut('save', () => shell.saveProfile(JSON.parse(JSON.stringify(copy))));
  } catch (error) {
    page.toastText = `Save failed: ${error}`;
    return;
  }
  page.editing = null;
  holdClicks();
  await reloadProfiles();
  holdClicks();
  page.toastText = 'Saved.';
}

/**
 * Deletes at once, with no confirmation; the reflowed list holds clicks back. Answers whether the
 * loadout was deleted. The delete stays out until the reload after it is in.
 */
export async function deleteLoadout(loadout: Loadout): Promise<boolean> {
  const key = `delete ${loadout.id}` as const;
  if (page.callsOut.has(key)) return false;
  const deleted = await whileOut(key, async () => {
    try {
      await shell.deleteProfile(loadout.id);
    } catch (error) {
      page.toastText = `Delete failed: ${error}`;
      return false;
    }
    await reloadProfiles();
    return true;
  });
  if (!deleted) return false;
  holdClicks();
  page.toastText = `"${loadout.name}" deleted.`;
  return true;
}

/**
 * A place in a list of loadouts: a card, or the gap a deleted card left. `key` names the place for
 * as long as it is shown: the id, and for a repeated id its position among the records of that id
 * (a hand-edited profiles file may repeat one, and each record is still shown).
 */
export interface ListPlace {
  key: string;
  loadout: Loadout | null;
}

function keyed(loadouts: readonly Loadout[]): ListPlace[] {
  const seen = new Map<string, number>();
  return loadouts.map((loadout) => {
    const n = seen.get(loadout.id) ?? 0;
    seen.set(loadout.id, n + 1);
    return { key: n === 0 ? loadout.id : `${loadout.id}#${n}`, loadout };
  });
}

/**
 * The loadouts as shown while the list is held in place: the keys in the order they stood when the
 * hold began, each with its loadout now or, once deleted, as a gap, so no card moves under the
 * pointer; loadouts added since come after them. Without a hold, the list as it is.
 */
export function placesOf(current: readonly Loadout[], held: readonly string[] | null): ListPlace[] {
  const now = keyed(current);
  if (held === null) return now;
  const byKey = new Map(now.map((place) => [place.key, place.loadout]));
  const places = held.map((key) => ({ key, loadout: byKey.get(key) ?? null }));
  const kept = new Set(held);
  for (const place of now) if (!kept.has(place.key)) places.push(place);
  return places;
}

/**
 * Where the keyboard goes after the card at `deleted` went: the card that now follows it in
 * `before` (the keys as they stood), else the one before it; null when none is left.
 */
export function focusAfterDelete(before: readonly string[], deleted: string, now: readonly ListPlace[]): string | null {
  const left = new Set(now.filter((place) => place.loadout !== null).map((place) => place.key));
  const at = before.indexOf(deleted);
  const after = before.slice(at + 1).find((key) => left.has(key));
  return after ?? before.slice(0, Math.max(at, 0)).reverse().find((key) => left.has(key)) ?? null;
}
