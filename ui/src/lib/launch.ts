import * as shell from './shell';
import { holdClicks } from './clickGuard';
import { isHeadless } from './loadouts';
import { chooseDirectory, logError, page, whileOut } from './state.svelte';
import type { Loadout } from './types';

/** Whether an unattended launch into a configured directory needs the user's word first. */
export function trustNeeded(launching: Loadout | null, labels: readonly string[]): boolean {
  return launching !== null && (isHeadless(launching) || launching.skipPerms) && labels.length > 0;
}

/** The text beside the trust check box, naming the unattended modes. */
export function trustText(loadout: Loadout): string {
  const modes: string[] = [];
  if (loadout.skipPerms) modes.push('skip-permissions');
  if (isHeadless(loadout)) modes.push('headless');
  return `I trust this directory — launch with ${modes.join(' + ')}.`;
}

export function modeLine(loadout: Loadout): string {
  return `${loadout.agent} · ${isHeadless(loadout) ? 'headless' : 'interactive'}`;
}

/** Shown when an unattended launch is asked for before trust was confirmed. */
export const TRUST_ERROR = 'Please confirm trust.';

/** The trust check box; ticking it answers the error that asked for it. */
export function setTrustConfirmed(confirmed: boolean): void {
  page.trustConfirmed = confirmed;
  if (confirmed && page.launchError === TRUST_ERROR) page.launchError = '';
}

export function openLaunchDialog(loadout: Loadout): Promise<void> {
  page.launching = loadout;
  page.launchWorkdir = loadout.workdir;
  page.launchError = '';
  return runPreflight(loadout.workdir);
}

/** Every preflight clears the tick: trust is given for the directory shown at that moment. */
export async function runPreflight(workdir: string): Promise<void> {
  page.trustConfirmed = false;
  page.preflightLabels = [];
  if (workdir.trim() === '') return;
  try {
    page.preflightLabels = await shell.preflightWorkdir(workdir);
  } catch (error) {
    logError('preflight_workdir', error);
  }
}

export async function chooseLaunchDirectory(): Promise<void> {
  const chosen = await chooseDirectory(page.launchWorkdir);
  if (chosen === null) return;
  page.launchWorkdir = chosen;
  await runPreflight(chosen);
}

/**
 * Asks the back end to launch, once while its call is out. Its answer always reaches the toast,
 * even when the dialog was closed meanwhile; a refusal is shown only in the dialog it belongs
 * to. Either way the dialog closes or reflows under the pointer, so clicks are held back.
 */
export async function startLaunch(): Promise<void> {
  const loadout = page.launching;
  if (loadout === null || page.launchBusy) return;
  if (trustNeeded(loadout, page.preflightLabels) && !page.trustConfirmed) {
    page.launchError = TRUST_ERROR;
    return;
  }
  page.launchError = '';
  await whileOut('launch', async () => {
    try {
      const answer = await shell.launchAgent(
        loadout.id,
        page.launchWorkdir !== '' ? page.launchWorkdir : null,
        page.trustConfirmed
      );
      page.toastText = answer;
      page.launching = null;
      page.trustConfirmed = false;
    } catch (error) {
      if (page.launching === loadout) page.launchError = String(error);
    }
  });
  holdClicks();
}
