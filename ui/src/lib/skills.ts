import { page, setPopOrigin } from './state.svelte';
import type { SkillInfo } from './types';

/** One plugin's skills gathered behind a single card. */
export interface PluginDeck {
  plugin: string;
  skills: SkillInfo[];
}

// Each record's name and description in lower case, worked out once per
// record (records are replaced whole, never changed), so a key in the search
// compares thousands of skills without lower-casing each of them again.
const lowered = new WeakMap<SkillInfo, readonly [string, string]>();
function lowerCased(skill: SkillInfo): readonly [string, string] {
  let texts = lowered.get(skill);
  if (texts === undefined) {
    texts = [skill.name.toLowerCase(), skill.description.toLowerCase()];
    lowered.set(skill, texts);
  }
  return texts;
}

const searchText = (query: string) => query.trim().toLowerCase();

function matchesText(skill: SkillInfo, q: string): boolean {
  if (q === '') return true;
  const [name, description] = lowerCased(skill);
  return name.includes(q) || description.includes(q);
}

/** The search matches a plain, case-insensitive substring of the name or the description. */
export function matchesQuery(skill: SkillInfo, query: string): boolean {
  return matchesText(skill, searchText(query));
}

export function visibleSkills(list: readonly SkillInfo[], query: string): SkillInfo[] {
  const q = searchText(query);
  return list.filter((skill) => matchesText(skill, q));
}

function hasPlugin(skill: SkillInfo): boolean {
  return skill.plugin != null && skill.plugin !== '';
}

/** Decks ordered by plugin name as the user's locale sorts text; skills keep their list order. */
export function pluginDecks(visible: readonly SkillInfo[]): PluginDeck[] {
  const byPlugin = new Map<string, SkillInfo[]>();
  for (const skill of visible) {
    if (!hasPlugin(skill)) continue;
    const plugin = skill.plugin as string;
    const skills = byPlugin.get(plugin);
    if (skills) skills.push(skill);
    else byPlugin.set(plugin, [skill]);
  }
  return [...byPlugin]
    .map(([plugin, skills]) => ({ plugin, skills }))
    .sort((a, b) => a.plugin.localeCompare(b.plugin));
}

export function favoriteSkills(visible: readonly SkillInfo[], favorites: ReadonlySet<string>): SkillInfo[] {
  return visible.filter((skill) => !hasPlugin(skill) && favorites.has(skill.path));
}

export function plainSkills(visible: readonly SkillInfo[], favorites: ReadonlySet<string>): SkillInfo[] {
  return visible.filter((skill) => !hasPlugin(skill) && !favorites.has(skill.path));
}

/** A skill with the key its card is kept by. */
export interface KeyedSkill {
  key: string;
  skill: SkillInfo;
}

/**
 * Keys the records by path, so a card stays the same card whatever the search
 * shows around it. A path that comes again gets its repeat count after a NUL
 * (which no path holds), so two records of one path are both shown.
 */
export function keyedByPath(list: readonly SkillInfo[]): KeyedSkill[] {
  const seen = new Map<string, number>();
  return list.map((skill) => {
    const repeat = seen.get(skill.path) ?? 0;
    seen.set(skill.path, repeat + 1);
    return { key: repeat === 0 ? skill.path : `${skill.path}\0${repeat}`, skill };
  });
}


export function qualityText(quality: string): string {
  if (quality === 'good') return 'Good description';
  if (quality === 'warn') return 'Weak description';
  return 'Poor description';
}

export function qualityShort(quality: string): string {
  return qualityText(quality).split(' ')[0];
}

export function installedCount(n: number): string {
  return n === 1 ? `${n} Skill` : `${n} Skills`;
}

export function deckDescription(deck: PluginDeck): string {
  const names = deck.skills.slice(0, 3).map((skill) => skill.name).join(', ');
  const more = deck.skills.length > 3 ? ' …' : '';
  return `${deck.skills.length} Skills · ${names}${more}`;
}

export function deckCount(n: number): string {
  return n === 1 ? `${n} skill` : `${n} skills`;
}

export function deckLabel(deck: PluginDeck): string {
  return `${deck.plugin} — open ${deck.skills.length} skills`;
}

export const NO_DESCRIPTION = '— no description —';

// Actions of the view: they write the page state only.

/** Favourites are held by path, so one survives any change of the search. */
export function toggleFavorite(skill: SkillInfo): void {
  if (page.favorites.has(skill.path)) page.favorites.delete(skill.path);
  else page.favorites.add(skill.path);
}

export function openPluginPopover(plugin: string, event: Event): void {
  setPopOrigin(event.currentTarget as Element);
  page.openPlugin = plugin;
}

export function openSkillPopover(skill: SkillInfo, event: Event): void {
  setPopOrigin(event.currentTarget as Element);
  page.openSkill = skill;
}
