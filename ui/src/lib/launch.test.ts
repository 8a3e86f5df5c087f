import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './testing/fake-shell';
import { closeOverlays, page, resetPage } from './state.svelte';
import { blankLoadout } from './loadouts';
import {
  chooseLaunchDirectory,
  modeLine,
  openLaunchDialog,
  runPreflight,
  setTrustConfirmed,
  startLaunch,
  trustNeeded,
  trustText
} from './launch';
import type { Loadout } from './types';

beforeEach(() => {
  resetPage();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

function loadout(over: Partial<Loadout> = {}): Loadout {
  return { ...blankLoadout(() => 'lo-1'), name: 'Work', workdir: '/w', ...over };
}

/** A promise the test settles by hand, to look at the state while a call runs. */
function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe('trust rule', () => {
  it('needs trust only for an unattended launch into a configured directory', () => {
    const cases: [Partial<Loadout>, string[], boolean, string][] = [
      [{}, ['CLAUDE.md'], false, ''],
      [{ prompt: '   ' }, ['CLAUDE.md'], false, ''],
      [{ skipPerms: true }, [], false, ''],
      [{ skipPerms: true }, ['CLAUDE.md'], true, 'skip-permissions'],
      [{ prompt: 'go' }, ['.mcp.json'], true, 'headless'],
      [{ prompt: 'go', skipPerms: true }, ['CLAUDE.md'], true, 'skip-permissions + headless']
    ];
    for (const [over, labels, needed, mode] of cases) {
      const lo = loadout(over);
      expect(trustNeeded(lo, labels), JSON.stringify(over)).toBe(needed);
      if (mode) expect(trustText(lo)).toBe(`I trust this directory — launch with ${mode}.`);
    }
    expect(trustNeeded(null, ['CLAUDE.md'])).toBe(false);
  });

  it('names the agent and whether it runs headless', () => {
    expect(modeLine(loadout({ prompt: 'go' }))).toBe('claude · headless');
    expect(modeLine(loadout({ agent: 'codex' }))).toBe('codex · interactive');
  });
});

describe('opening and preflight', () => {
  it('opens on the loadout directory and lists what the agent will pick up there', async () => {
    const fake = installFakeShell({ preflight_workdir: ['CLAUDE.md', '.mcp.json'] });
    page.launchError = 'old';
    page.trustConfirmed = true;
    await openLaunchDialog(loadout({ workdir: ' /w ' }));
    expect(page.launchWorkdir).toBe(' /w ');
    expect(page.launchError).toBe('');
    expect(page.trustConfirmed).toBe(false);
    expect(fake.calls).toEqual([{ cmd: 'preflight_workdir', args: { workdir: ' /w ' } }]);
    expect(page.preflightLabels).toEqual(['CLAUDE.md', '.mcp.json']);
  });

  it('runs no preflight for a blank directory and logs a failed one', async () => {
    const fake = installFakeShell({ preflight_workdir: () => { throw 'boom'; } });
    page.preflightLabels = ['CLAUDE.md'];
    await openLaunchDialog(loadout({ workdir: '' }));
    await runPreflight('  ');
    expect(fake.calls).toEqual([]);
    expect(page.preflightLabels).toEqual([]);
    await runPreflight('/x');
    expect(page.preflightLabels).toEqual([]);
    expect(console.error).toHaveBeenCalled();
  });

  it('clears the tick when a directory is chosen, and keeps everything when the picker is cancelled', async () => {
    let picked: string | null = '/picked';
    const fake = installFakeShell({ 'dialog:open': () => picked, preflight_workdir: [] });
    page.launching = loadout();
    page.launchWorkdir = '/w';
    page.trustConfirmed = true;
    await chooseLaunchDirectory();
    expect(fake.calls[0]).toEqual({ cmd: 'dialog:open', args: { directory: true, multiple: false, defaultPath: '/w' } });
    expect(page.launchWorkdir).toBe('/picked');
    expect(page.trustConfirmed).toBe(false);
    page.trustConfirmed = true;
    picked = null;
    await chooseLaunchDirectory();
    expect([page.launchWorkdir, page.trustConfirmed]).toEqual(['/picked', true]);
  });
});

describe('startLaunch', () => {
  it('asks for trust first, then sends the confirmation', async () => {
    const fake = installFakeShell({ launch_agent: 'claude launched in /w' });
    page.launching = loadout({ prompt: 'go', skipPerms: true });
    page.launchWorkdir = '/w';
    page.preflightLabels = ['CLAUDE.md'];
    await startLaunch();
    expect(page.launchError).toBe('Please confirm trust.');
    expect(fake.calls).toEqual([]);
    setTrustConfirmed(true);
    expect(page.launchError).toBe('');
    await startLaunch();
    expect(fake.calls).toEqual([{ cmd: 'launch_agent', args: { id: 'lo-1', workdirOverride: '/w', confirmed: true } }]);
    expect(page.toastText).toBe('claude launched in /w');
    expect([page.launching, page.trustConfirmed, page.launchBusy, page.launchError]).toEqual([null, false, false, '']);
  });

  it('sends an empty directory as null and blanks as typed', async () => {
    const fake = installFakeShell({ launch_agent: 'ok' });
    for (const workdir of ['', '  ']) {
      page.launching = loadout();
      page.launchWorkdir = workdir;
      await startLaunch();
    }
    expect(fake.calls.map((c) => c.args.workdirOverride)).toEqual([null, '  ']);
  });

  it('is busy while the call runs and shows a refusal in the dialog unchanged', async () => {
    const call = deferred<string>();
    installFakeShell({ launch_agent: () => call.promise });
    page.launching = loadout();
    const running = startLaunch();
    expect(page.launchBusy).toBe(true);
    call.reject('Working directory does not exist: /w');
    await running;
    expect(page.launchError).toBe('Working directory does not exist: /w');
    expect(page.launching).not.toBeNull();
    expect(page.launchBusy).toBe(false);
    setTrustConfirmed(true); // answers only the error that asked for it
    expect(page.launchError).toBe('Working directory does not exist: /w');
  });

  it('still shows a success after the dialog was closed, but not a failure', async () => {
    const ok = deferred<string>();
    installFakeShell({ launch_agent: () => ok.promise });
    page.launching = loadout();
    const first = startLaunch();
    closeOverlays();
    ok.resolve('claude launched in /w');
    await first;
    expect(page.toastText).toBe('claude launched in /w');

    const bad = deferred<string>();
    installFakeShell({ launch_agent: () => bad.promise });
    page.toastText = '';
    page.launching = loadout();
    const second = startLaunch();
    closeOverlays();
    bad.reject('No working directory set.');
    await second;
    expect([page.toastText, page.launchError]).toEqual(['', '']);
  });
});
