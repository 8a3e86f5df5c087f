// The self-update flow: the version row's state, the manual and automatic
// checks and the install. The updater's work happens in the shell; the page
// only asks and shows what it hears back.
import * as shell from './shell';
import { settings } from './settings.svelte';

export const AUTO_CHECK_INTERVAL_MS = 86_400_000;
export const AUTO_CHECK_DELAY_MS = 30_000;
export const UPDATE_CHECK_TIMEOUT_MS = 15_000;
export const LAST_CHECK_KEY = 'morvane.update.lastCheck';

export type UpdateKind = 'idle' | 'loading' | 'success' | 'error';

export interface UpdateState {
  version: string;
  status: string;
  kind: UpdateKind;
  availableVersion: string | null;
  checking: boolean;
  installing: boolean;
}

function initialState(): UpdateState {
  return {
    version: '',
    status: '',
    kind: 'idle',
    availableVersion: null,
    checking: false,
    installing: false
  };
}

export const updateState: UpdateState = $state(initialState());

/** The shell's handle of the update the last check found; memory only. */
let pendingUpdate: shell.UpdateInfo | null = null;

/** Puts the flow back to its start; tests use it between cases. */
export function resetUpdate(): void {
  Object.assign(updateState, initialState());
  pendingUpdate = null;
}

function setStatus(status: string, kind: UpdateKind): void {
  updateState.status = status;
  updateState.kind = kind;
}

function messageOf(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === 'object' && failure !== null && 'message' in failure) {
    return String((failure as { message: unknown }).message);
  }
  return String(failure);
}

/** Megabytes received so far, with one digit after the point. */
export function megabytes(bytes: number): string {
  return (bytes / 1_048_576).toFixed(1);
}

export async function loadAppVersion(): Promise<void> {
  try {
    updateState.version = await shell.appVersion();
  } catch {
    updateState.version = '';
  }
}

export function recordUpdateCheck(): void {
  try {
    localStorage.setItem(LAST_CHECK_KEY, String(Date.now()));
  } catch {
    // Storage failures only mean the next start checks again.
  }
}

export async function checkForUpdates(mode: 'manual' | 'auto'): Promise<void> {
  if (updateState.checking || updateState.installing) return;
  updateState.checking = true;
  pendingUpdate = null;
  updateState.availableVersion = null;
  if (mode === 'manual') setStatus('Checking for updates\u2026', 'loading');
  try {
    const update = await shell.checkForUpdate(UPDATE_CHECK_TIMEOUT_MS);
    if (mode === 'auto') recordUpdateCheck();
    if (update) {
      pendingUpdate = update;
      updateState.availableVersion = update.version;
      setStatus(`Version ${update.version} is available.`, 'success');
    } else if (mode === 'manual') {
      setStatus('Morvane is up to date.', 'success');
    }
  } catch (failure) {
    if (mode === 'auto') recordUpdateCheck();
    else setStatus(`Update check failed: ${messageOf(failure)}`, 'error');
    console.warn('update check failed:', failure);
  } finally {
    updateState.checking = false;
  }
}

export async function installUpdate(): Promise<void> {
  if (!pendingUpdate || updateState.installing) return;
  updateState.installing = true;
  let received = 0;
  setStatus('Downloading update\u2026', 'loading');
  const onEvent = (e: shell.UpdaterEvent) => {
    if (e.event === 'Started') {
      received = 0;
    } else if (e.event === 'Progress') {
      received += e.data?.chunkLength ?? 0;
      setStatus(`Downloading update\u2026 ${megabytes(received)} MB`, 'loading');
    } else if (e.event === 'Finished') {
      setStatus('Installing update\u2026', 'loading');
    }
  };
  try {
    await shell.downloadAndInstall(pendingUpdate.rid, onEvent);
    setStatus('Update installed. Restarting\u2026', 'success');
    await shell.restartApp();
  } catch (failure) {
    setStatus(`Update install failed: ${messageOf(failure)}`, 'error');
    console.warn('update install failed:', failure);
    updateState.installing = false;
  }
}

function lastCheckTime(): number {
  try {
    return Number(localStorage.getItem(LAST_CHECK_KEY) ?? 0);
  } catch {
    return 0;
  }
}

/** Decides once per page load whether an automatic check runs, and arms it. */
export function scheduleAutoUpdateCheck(): void {
  if (!settings.autoUpdate) return;
  const last = lastCheckTime();
  if (Number.isFinite(last) && Date.now() - last < AUTO_CHECK_INTERVAL_MS) return;
  setTimeout(() => {
    if (settings.autoUpdate) void checkForUpdates('auto');
  }, AUTO_CHECK_DELAY_MS);
}
