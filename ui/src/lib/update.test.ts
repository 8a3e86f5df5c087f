import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const shellMock = vi.hoisted(() => ({
  appVersion: vi.fn(),
  checkForUpdate: vi.fn(),
  downloadAndInstall: vi.fn(),
  restartApp: vi.fn()
}));
const settingsMock = vi.hoisted(() => ({ settings: { autoUpdate: true } }));
vi.mock('./shell', () => shellMock);
vi.mock('./settings.svelte', () => settingsMock);

import {
  AUTO_CHECK_DELAY_MS,
  LAST_CHECK_KEY,
  checkForUpdates,
  installUpdate,
  loadAppVersion,
  megabytes,
  resetUpdate,
  scheduleAutoUpdateCheck,
  updateState
} from './update.svelte';

const DAY = 86_400_000;

beforeEach(() => {
  resetUpdate();
  localStorage.clear();
  settingsMock.settings.autoUpdate = true;
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  for (const fn of Object.values(shellMock)) fn.mockReset();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function offerVersion(v: string) {
  shellMock.checkForUpdate.mockResolvedValue({ version: v, rid: 7 });
  await checkForUpdates('manual');
}

describe('checks', () => {
  it('reports up to date, an offer, and a failure for a manual check', async () => {
    shellMock.checkForUpdate.mockResolvedValue(null);
    const running = checkForUpdates('manual');
    expect(updateState.status).toBe('Checking for updates\u2026');
    expect(updateState.checking).toBe(true);
    await running;
    expect(updateState).toMatchObject({ status: 'Morvane is up to date.', kind: 'success', checking: false });
    expect(shellMock.checkForUpdate).toHaveBeenCalledWith(15_000);

    await offerVersion('0.2.0');
    expect(updateState).toMatchObject({
      status: 'Version 0.2.0 is available.',
      kind: 'success',
      availableVersion: '0.2.0'
    });

    shellMock.checkForUpdate.mockRejectedValue('timed out');
    await checkForUpdates('manual');
    expect(updateState).toMatchObject({ status: 'Update check failed: timed out', kind: 'error' });
    expect(updateState.availableVersion).toBeNull();
    expect(localStorage.getItem(LAST_CHECK_KEY)).toBeNull();
  });

  it('keeps an automatic check silent unless it finds something, and records it', async () => {
    shellMock.checkForUpdate.mockResolvedValue(null);
    await checkForUpdates('auto');
    expect(updateState.status).toBe('');
    expect(Number(localStorage.getItem(LAST_CHECK_KEY))).toBeGreaterThan(0);

    localStorage.clear();
    shellMock.checkForUpdate.mockRejectedValue(new Error('unreachable'));
    await checkForUpdates('auto');
    expect(updateState.status).toBe('');
    expect(localStorage.getItem(LAST_CHECK_KEY)).not.toBeNull();

    shellMock.checkForUpdate.mockResolvedValue({ version: '0.3.0', rid: 1 });
    await checkForUpdates('auto');
    expect(updateState.status).toBe('Version 0.3.0 is available.');
  });

  it('ignores a check while another check or an install runs', async () => {
    let finish: (v: null) => void = () => {};
    shellMock.checkForUpdate.mockReturnValue(new Promise((r) => (finish = r)));
    const first = checkForUpdates('auto');
    await checkForUpdates('manual');
    expect(shellMock.checkForUpdate).toHaveBeenCalledTimes(1);
    expect(updateState.status).toBe('');
    finish(null);
    await first;

    updateState.installing = true;
    await checkForUpdates('manual');
    expect(shellMock.checkForUpdate).toHaveBeenCalledTimes(1);
  });
});

describe('install', () => {
  it('counts chunks in megabytes and restarts when installed', async () => {
    await offerVersion('0.2.0');
    const seen: string[] = [];
    shellMock.downloadAndInstall.mockImplementation(async (rid: number, onEvent: (e: object) => void) => {
      expect(rid).toBe(7);
      seen.push(updateState.status);
      onEvent({ event: 'Progress', data: { chunkLength: 1_000_000 } }); // no Started first: counts from 0
      seen.push(updateState.status);
      onEvent({ event: 'Started', data: { contentLength: 3_670_016 } });
      onEvent({ event: 'Progress', data: { chunkLength: 3_000_000 } });
      onEvent({ event: 'Progress', data: { chunkLength: 670_016 } });
      seen.push(updateState.status);
      onEvent({ event: 'Finished' });
      seen.push(updateState.status);
    });
    shellMock.restartApp.mockResolvedValue(undefined);
    await installUpdate();
    expect(seen).toEqual([
      'Downloading update\u2026',
      'Downloading update\u2026 1.0 MB',
      'Downloading update\u2026 3.5 MB',
      'Installing update\u2026'
    ]);
    expect(updateState).toMatchObject({ status: 'Update installed. Restarting\u2026', installing: true });
    expect(shellMock.restartApp).toHaveBeenCalledTimes(1);
  });

  it('keeps the offer after a failed install or restart', async () => {
    await offerVersion('0.2.0');
    shellMock.downloadAndInstall.mockRejectedValue('the signature does not match the package');
    await installUpdate();
    expect(updateState).toMatchObject({
      status: 'Update install failed: the signature does not match the package',
      kind: 'error',
      installing: false,
      availableVersion: '0.2.0'
    });

    shellMock.downloadAndInstall.mockResolvedValue(undefined);
    shellMock.restartApp.mockRejectedValue(new Error('restart refused'));
    await installUpdate();
    expect(updateState.status).toBe('Update install failed: restart refused');
    expect(updateState.availableVersion).toBe('0.2.0');
  });

  it('does nothing without an offer', async () => {
    await installUpdate();
    expect(shellMock.downloadAndInstall).not.toHaveBeenCalled();
  });
});

describe('the automatic schedule', () => {
  const cases: Array<[string, string | null, boolean]> = [
    ['no entry', null, true],
    ['a recent entry', String(Date.now() - 1000), false],
    ['an entry a week in the future', String(Date.now() + 7 * DAY), false],
    ['an entry two days old', String(Date.now() - 2 * DAY), true],
    ['an entry that is no number', 'soon', true]
  ];
  it.each(cases)('%s', async (_, stored, expectCheck) => {
    vi.useFakeTimers();
    if (stored !== null) localStorage.setItem(LAST_CHECK_KEY, stored);
    shellMock.checkForUpdate.mockResolvedValue(null);
    scheduleAutoUpdateCheck();
    await vi.advanceTimersByTimeAsync(AUTO_CHECK_DELAY_MS - 1);
    expect(shellMock.checkForUpdate).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(shellMock.checkForUpdate).toHaveBeenCalledTimes(expectCheck ? 1 : 0);
  });

  it('does nothing when switched off before the timer fires, or at the start', async () => {
    vi.useFakeTimers();
    scheduleAutoUpdateCheck();
    settingsMock.settings.autoUpdate = false;
    await vi.advanceTimersByTimeAsync(AUTO_CHECK_DELAY_MS);
    expect(shellMock.checkForUpdate).not.toHaveBeenCalled();
    expect(localStorage.getItem(LAST_CHECK_KEY)).toBeNull();

    scheduleAutoUpdateCheck();
    settingsMock.settings.autoUpdate = true;
    await vi.advanceTimersByTimeAsync(AUTO_CHECK_DELAY_MS);
    expect(shellMock.checkForUpdate).not.toHaveBeenCalled();
  });
});

describe('helpers', () => {
  it('formats megabytes with one decimal', () => {
    expect(megabytes(3_670_016)).toBe('3.5');
    expect(megabytes(1_000_000)).toBe('1.0');
    expect(megabytes(0)).toBe('0.0');
  });

  it('falls back to an empty version', async () => {
    shellMock.appVersion.mockResolvedValue('0.1.0');
    await loadAppVersion();
    expect(updateState.version).toBe('0.1.0');
    shellMock.appVersion.mockRejectedValue('no');
    await loadAppVersion();
    expect(updateState.version).toBe('');
  });
});
