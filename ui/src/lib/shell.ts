// The page's only road to the window shell and the back end. Every call goes
// through the bridge the shell injects before the page's scripts run; answers
// are checked here so the rest of the page can trust their shape.
import type { HealthIssue, Loadout, McpServerInfo, SkillInfo } from './types';

type Bridge = NonNullable<Window['__MORVANE__']>;

function bridge(): Bridge {
  const b = typeof window === 'undefined' ? undefined : window.__MORVANE__;
  if (!b) throw new Error('the window shell is not available');
  return b;
}

/** Calls a command or a shell operation; rejects with the shell's error text. */
export async function invoke(cmd: string, args: object = {}): Promise<unknown> {
  try {
    return await bridge().invoke(cmd, args);
  } catch (error) {
    throw typeof error === 'string' ? error : String(error instanceof Error ? error.message : error);
  }
}

/** Receives the shell's messages to the page, in the order sent. */
export function onMessage(cb: (msg: unknown) => void): void {
  bridge().onMessage(cb);
}

function array<T>(cmd: string, value: unknown): T[] {
  if (!Array.isArray(value)) throw `${cmd}: expected a list`;
  return value as T[];
}

function text(cmd: string, value: unknown): string {
  if (typeof value !== 'string') throw `${cmd}: expected a text`;
  return value;
}

// The nine commands.

export async function scanSkills(): Promise<SkillInfo[]> {
  return array('scan_skills', await invoke('scan_skills'));
}

export async function claudeVersion(): Promise<string> {
  return text('claude_version', await invoke('claude_version'));
}

export async function listMcp(): Promise<McpServerInfo[]> {
  return array('list_mcp', await invoke('list_mcp'));
}

export async function healthCheck(): Promise<HealthIssue[]> {
  return array('health_check', await invoke('health_check'));
}

export async function listProfiles(): Promise<Loadout[]> {
  return array('list_profiles', await invoke('list_profiles'));
}

export async function saveProfile(profile: Loadout): Promise<void> {
  await invoke('save_profile', { profile });
}

export async function deleteProfile(id: string): Promise<void> {
  await invoke('delete_profile', { id });
}

export async function preflightWorkdir(workdir: string): Promise<string[]> {
  return array('preflight_workdir', await invoke('preflight_workdir', { workdir }));
}

export async function launchAgent(
  id: string,
  workdirOverride: string | null,
  confirmed: boolean
): Promise<string> {
  return text('launch_agent', await invoke('launch_agent', { id, workdirOverride, confirmed }));
}

// The window of the page ("main").

export const minimizeWindow = () => invoke('window:minimize');
export const toggleMaximizeWindow = () => invoke('window:toggle_maximize');
export const closeWindow = () => invoke('window:close');

// Application data.

export async function appVersion(): Promise<string> {
  return text('app:version', await invoke('app:version'));
}

/**
 * The native folder picker, single selection. Starts in `defaultPath` when
 * given. Gives the chosen path, or null when the user cancels or the picker
 * answers anything but one text.
 */
export async function openDirectoryDialog(
  options: { title?: string; defaultPath?: string } = {}
): Promise<string | null> {
  const answer = await invoke('dialog:open', { directory: true, multiple: false, ...options });
  return typeof answer === 'string' ? answer : null;
}

export const restartApp = () => invoke('process:restart');

/** An update the feed offers; `rid` names it for the download. */
export interface UpdateInfo {
  version: string;
  rid: number;
  [key: string]: unknown;
}

export async function checkForUpdate(timeout: number): Promise<UpdateInfo | null> {
  const answer = await invoke('updater:check', { timeout });
  return answer === null || typeof answer !== 'object' ? null : (answer as UpdateInfo);
}

/** One progress event of a download: "Started", "Progress" per chunk, "Finished". */
export interface UpdaterEvent {
  event: 'Started' | 'Progress' | 'Finished';
  data?: { contentLength?: number | null; chunkLength?: number };
}

let updaterListener: ((e: UpdaterEvent) => void) | null = null;
let updaterChannelOpen = false;

function isUpdaterMessage(msg: unknown): msg is UpdaterEvent & { channel: 'updater' } {
  return typeof msg === 'object' && msg !== null && (msg as { channel?: unknown }).channel === 'updater';
}

/**
 * Downloads, verifies and installs the update `rid` names; the shell's
 * progress messages reach `onEvent` in the order sent.
 */
export async function downloadAndInstall(rid: number, onEvent: (e: UpdaterEvent) => void): Promise<void> {
  if (!updaterChannelOpen) {
    onMessage((msg) => {
      if (isUpdaterMessage(msg)) updaterListener?.(msg);
    });
    updaterChannelOpen = true;
  }
  updaterListener = onEvent;
  try {
    await invoke('updater:download_and_install', { rid });
  } finally {
    updaterListener = null;
  }
}
