import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, skill } from './testing/fake-shell';
import {
  chooseDirectory,
  closeOverlays,
  originOf,
  page,
  reloadProfiles,
  resetPage,
  startLoads,
  whileOut
} from './state.svelte';

beforeEach(() => {
  resetPage();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

function elementAt(left: number, top: number, width: number, height: number): Element {
  const el = document.createElement('div');
  el.getBoundingClientRect = () => ({ left, top, width, height }) as DOMRect;
  return el;
}

describe('originOf', () => {
  it('measures the centre from the window centre, rounding halves upwards', () => {
    window.innerWidth = 1000;
    window.innerHeight = 800;
    const cases: [Element, { x: number; y: number }][] = [
      [elementAt(490, 390, 20, 20), { x: 0, y: 0 }],
      [elementAt(0, 0, 101, 3), { x: -449, y: -398 }], // -449.5 → -449, -398.5 → -398
      [elementAt(800, 600, 5, 1), { x: 303, y: 201 }], // 302.5 → 303, 200.5 → 201
      [elementAt(10.2, 20.2, 0, 0), { x: -490, y: -380 }]
    ];
    for (const [el, want] of cases) expect(originOf(el)).toEqual(want);
  });
});

describe('start-up loads', () => {
  const answers = {
    scan_skills: [skill()],
    claude_version: '2.1.3 (Claude Code)',
    list_mcp: [{ name: 'a', endpoint: 'x', transport: 'stdio', status: 'connected', managed: false, scope: 'user', tools: null }],
    health_check: [{ severity: 'warn', title: 't', detail: 'd', fix: 'inspect' }],
    list_profiles: [{ id: 'p' }]
  };

  it('fills every list when everything answers', async () => {
    installFakeShell(answers);
    await startLoads();
    expect(page.skillList).toHaveLength(1);
    expect(page.claudeVersion).toBe('2.1.3 (Claude Code)');
    expect(page.serverList).toHaveLength(1);
    expect(page.findingList).toHaveLength(1);
    expect(page.profileList).toHaveLength(1);
    expect([page.skillsLoading, page.serversLoading, page.profilesLoading, page.scanFailed]).toEqual([false, false, false, false]);
  });

  it('takes neither skill answer when the version call fails', async () => {
    const { claude_version: _, ...rest } = answers;
    installFakeShell(rest);
    await startLoads();
    expect(page.skillList).toEqual([]);
    expect(page.claudeVersion).toBe('\u2026');
    expect(page.scanFailed).toBe(true);
    expect(page.skillsLoading).toBe(false);
    expect(console.error).toHaveBeenCalled();
  });

  it('keeps both server lists empty when the health check fails', async () => {
    const { health_check: _, ...rest } = answers;
    installFakeShell(rest);
    await startLoads();
    expect(page.serverList).toEqual([]);
    expect(page.findingList).toEqual([]);
    expect(page.serversLoading).toBe(false);
    expect(page.scanFailed).toBe(false);
  });

  it('keeps the previous profile list when a reload fails', async () => {
    const fake = installFakeShell(answers);
    await reloadProfiles();
    delete fake.answers.list_profiles;
    await reloadProfiles();
    expect(page.profileList).toEqual([{ id: 'p' }]);
    expect(page.profilesLoading).toBe(false);
  });
});

it('Escape closes the popovers, the editor and the launch dialog, not the toast', () => {
  page.openPlugin = 'x';
  page.openSkill = skill();
  page.toastText = 'hi';
  closeOverlays();
  expect([page.openPlugin, page.openSkill, page.editing, page.launching]).toEqual([null, null, null, null]);
  expect(page.toastText).toBe('hi');
});

describe('chooseDirectory', () => {
  it('starts in the given directory and gives only a single chosen text', async () => {
    const cases: [string, unknown, string | null, Record<string, unknown>][] = [
      ['/work', '/work/sub', '/work/sub', { directory: true, multiple: false, defaultPath: '/work' }],
      ['', null, null, { directory: true, multiple: false }],
      ['', ['/a', '/b'], null, { directory: true, multiple: false }]
    ];
    for (const [current, answer, want, args] of cases) {
      const fake = installFakeShell({ 'dialog:open': answer });
      expect(await chooseDirectory(current)).toBe(want);
      expect(fake.calls).toEqual([{ cmd: 'dialog:open', args }]);
    }
  });

  it('gives none when the picker fails', async () => {
    installFakeShell({});
    expect(await chooseDirectory('/x')).toBeNull();
  });
});

describe('calls still out', () => {
  it('holds a key while its call runs and lets it go however the call ends', async () => {
    let answer!: (value: string) => void;
    let refuse!: (error: string) => void;
    const saving = whileOut('save', () => new Promise<string>((resolve) => (answer = resolve)));
    const deleting = whileOut('delete a', () => new Promise<string>((_, reject) => (refuse = reject)));
    expect([...page.callsOut]).toEqual(['save', 'delete a']);
    expect(page.launchBusy).toBe(false);
    refuse('profile not found: a');
    await expect(deleting).rejects.toBe('profile not found: a');
    expect([...page.callsOut]).toEqual(['save']);
    answer('saved');
    expect(await saving).toBe('saved');
    expect(page.callsOut.size).toBe(0);
  });

  it('shows the launch as busy exactly while its key is out, and a reset lets every key go', async () => {
    let answer!: () => void;
    const launching = whileOut('launch', () => new Promise<void>((resolve) => (answer = resolve)));
    expect(page.launchBusy).toBe(true);
    answer();
    await launching;
    expect(page.launchBusy).toBe(false);
    page.launchBusy = true;
    expect([...page.callsOut]).toEqual(['launch']);
    page.callsOut.add('save');
    resetPage();
    expect([page.launchBusy, page.callsOut.size]).toEqual([false, 0]);
  });
});
