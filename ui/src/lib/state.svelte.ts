// The main page's state: one record for the life of the page, read and written
// by every view. Only the settings (settings.svelte.ts) persist; everything
// here is lost when the page closes.
import { SvelteSet } from 'svelte/reactivity';
import * as shell from './shell';
import type { HealthIssue, Loadout, McpServerInfo, Point, SkillInfo, ViewKey } from './types';

/** What a call to the back end acts on: the launch, the editor's save, one loadout's delete. */
export type CallKey = 'launch' | 'save' | `delete ${string}`;

export interface MainPageState {
  view: ViewKey;
  density: 'cards' | 'list';
  skillList: SkillInfo[];
  claudeVersion: string;
  skillsLoading: boolean;
  scanFailed: boolean;
  serverList: McpServerInfo[];
  findingList: HealthIssue[];
  serversLoading: boolean;
  profileList: Loadout[];
  profilesLoading: boolean;
  query: string;
  favorites: SvelteSet<string>;
  openPlugin: string | null;
  openSkill: SkillInfo | null;
  popOrigin: Point;
  editing: Loadout | null;
  editingIsNew: boolean;
  launching: Loadout | null;
  launchWorkdir: string;
  preflightLabels: string[];
  trustConfirmed: boolean;
  /** The calls still out. A second press while its call is out does nothing (see `whileOut`). */
  callsOut: SvelteSet<CallKey>;
  /** Whether the launch is out: its entry in `callsOut`, named for the dialog's button. */
  launchBusy: boolean;
  launchError: string;
  toastText: string;
}

function initialState(): MainPageState {
  return {
    view: 'skills',
    density: 'cards',
    skillList: [],
    claudeVersion: '\u2026',
    skillsLoading: true,
    scanFailed: false,
    serverList: [],
    findingList: [],
    serversLoading: true,
    profileList: [],
    profilesLoading: true,
    query: '',
    favorites: new SvelteSet<string>(),
    openPlugin: null,
    openSkill: null,
    popOrigin: { x: 0, y: 0 },
    editing: null,
    editingIsNew: false,
    launching: null,
    launchWorkdir: '',
    preflightLabels: [],
    trustConfirmed: false,
    callsOut: new SvelteSet<CallKey>(),
    launchBusy: false,
    launchError: '',
    toastText: ''
  };
}

// The scan's records are replaced whole and never changed in place, so the list
// is held as it came rather than as a deep proxy: making thousands of records
// reactive field by field cost a long list's first screen more than its cards.
let skillList = $state.raw<SkillInfo[]>([]);

function withRawSkillList(state: MainPageState): MainPageState {
  return Object.defineProperty(state, 'skillList', {
    get: () => skillList,
    set: (list: SkillInfo[]) => (skillList = list),
    enumerable: true,
    configurable: true
  });
}

// `launchBusy` stands for the launch's key in `callsOut`. It goes through `page`: a reset puts a
// fresh set into the page, and the first object would still name the old one.
function withLaunchBusy(state: MainPageState): MainPageState {
  return Object.defineProperty(state, 'launchBusy', {
    get: () => page.callsOut.has('launch'),
    set: (busy: boolean) => {
      if (busy) page.callsOut.add('launch');
      else page.callsOut.delete('launch');
    },
    enumerable: true,
    configurable: true
  });
}

export const page: MainPageState = $state(withLaunchBusy(withRawSkillList(initialState())));

/** Puts every value back to its start; tests use it between cases. */
export function resetPage(): void {
  Object.assign(page, initialState());
}

/** The page's error log: the web view's developer console. */
export function logError(what: string, error: unknown): void {
  console.error(`${what}: ${String(error)}`);
}

/** Both answers, or none when either call fails (each failure is logged). */
async function bothOrNone<A, B>(what: string, a: Promise<A>, b: Promise<B>): Promise<[A, B] | null> {
  const [ra, rb] = await Promise.allSettled([a, b]);
  if (ra.status === 'fulfilled' && rb.status === 'fulfilled') return [ra.value, rb.value];
  for (const r of [ra, rb]) if (r.status === 'rejected') logError(what, r.reason);
  return null;
}

/** Skills task: the skill list and the version are taken only together. */
export async function loadSkills(): Promise<void> {
  const answers = await bothOrNone('skill scan', shell.scanSkills(), shell.claudeVersion());
  if (answers) [page.skillList, page.claudeVersion] = answers;
  else page.scanFailed = true;
  page.skillsLoading = false;
}

/** Servers task: the server list and the findings, taken only together. */
export async function loadServers(): Promise<void> {
  const answers = await bothOrNone('server list', shell.listMcp(), shell.healthCheck());
  if (answers) [page.serverList, page.findingList] = answers;
  page.serversLoading = false;
}

/** Loads the profile list again; a failure keeps the list it had. */
export async function reloadProfiles(): Promise<void> {
  try {
    page.profileList = await shell.listProfiles();
  } catch (error) {
    logError('list_profiles', error);
  }
  page.profilesLoading = false;
}

/** The three start-up tasks, started together; none waits for another. */
export function startLoads(): Promise<unknown> {
  return Promise.all([loadSkills(), loadServers(), reloadProfiles()]);
}

/** Rounds to the nearest whole pixel, halves upwards (also for negatives). */
function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5);
}

/**
 * The centre of the clicked element measured from the window's centre: the
 * point from which a popover seems to grow out of that element.
 */
export function originOf(element: Element): Point {
  const r = element.getBoundingClientRect();
  return {
    x: roundHalfUp(r.left + r.width / 2 - window.innerWidth / 2),
    y: roundHalfUp(r.top + r.height / 2 - window.innerHeight / 2)
  };
}

/** Sets the page's `popOrigin` from a clicked element. */
export function setPopOrigin(element: Element): void {
  page.popOrigin = originOf(element);
}

/** Escape closes both popovers, the loadout editor and the launch dialog at once. */
export function closeOverlays(): void {
  page.openPlugin = null;
  page.openSkill = null;
  page.editing = null;
  page.launching = null;
}

/** The native folder picker, starting in `current` when it is not empty. */
export async function chooseDirectory(current: string): Promise<string | null> {
  try {
    return await shell.openDirectoryDialog(current ? { defaultPath: current } : {});
  } catch (error) {
    logError('dialog:open', error);
    return null;
  }
}

/**
 * Holds `key` in `page.callsOut` until `work` settles, and answers what it answers. A press that
 * finds its key out does nothing: it would only send the same launch or save again, or fail to
 * delete what the first press is deleting.
 */
export async function whileOut<T>(key: CallKey, work: () => Promise<T>): Promise<T> {
  page.callsOut.add(key);
  try {
    return await work();
  } finally {
    page.callsOut.delete(key);
  }
}
