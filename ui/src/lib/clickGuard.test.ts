import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clickHeld,
  DEFAULT_DOUBLE_CLICK,
  holdClicks,
  installClickGuard,
  pointerAt,
  releaseClicks
} from './clickGuard';
import { installFakeShell } from './testing/fake-shell';
import { blankLoadout, deleteLoadout, openEditor, saveLoadout } from './loadouts';
import { startLaunch } from './launch';
import { page, resetPage } from './state.svelte';
import type { Loadout } from './types';

beforeEach(() => {
  releaseClicks();
  resetPage();
  delete window.__MORVANE_DOUBLE_CLICK__;
});

const { ms: T } = DEFAULT_DOUBLE_CLICK;
const here = { x: 100, y: 200 };

describe('the hold after a change', () => {
  it('swallows a burst of clicks until the pointer has been still for the double-click time', () => {
    pointerAt(here);
    holdClicks(1000);
    // Clicks 150 ms apart: each one prolongs the hold, however long the burst goes on.
    const burst = [1150, 1300, 1450, 1600, 1750, 1900, 2050].map((t) => clickHeld(here, t));
    expect(burst).toEqual([true, true, true, true, true, true, true]);
    expect(clickHeld(here, 2050 + T - 1)).toBe(true);
    const last = 2050 + T - 1;
    expect(clickHeld(here, last + T)).toBe(false);
  });

  it('lets a click through that comes later, goes elsewhere, or follows no change', () => {
    pointerAt(here);
    expect(clickHeld(here, 5)).toBe(false);
    holdClicks(1000);
    expect(clickHeld({ x: 104, y: 203 }, 1100)).toBe(true); // a hand's jitter: the same place
    expect(clickHeld({ x: 140, y: 200 }, 1200)).toBe(false); // the toast's close button, say
    expect(clickHeld(here, 1100 + T)).toBe(false);
  });

  it('takes a move made before the change but handed over after it as where the pointer was', () => {
    pointerAt({ x: 0, y: 0 }, 900);
    holdClicks(1000);
    pointerAt(here, 990); // moved before the change, handed to the page after it
    pointerAt({ x: 300, y: 300 }, 1010); // moved after the change: elsewhere
    expect(clickHeld({ x: 300, y: 300 }, 1020)).toBe(false);
    expect(clickHeld(here, 1030)).toBe(true);
  });

  it('holds clicks anywhere when the pointer was never seen', () => {
    holdClicks(0);
    expect(clickHeld({ x: 900, y: 900 }, 10)).toBe(true);
  });

  it("uses the system's double-click time and distance where the shell gives them", () => {
    window.__MORVANE_DOUBLE_CLICK__ = { ms: 250, px: 40 };
    pointerAt(here);
    holdClicks(0);
    expect(clickHeld({ x: 130, y: 200 }, 240)).toBe(true);
    expect(clickHeld(here, 489)).toBe(true);
    expect(clickHeld(here, 740)).toBe(false);
    // Nonsense values fall back to the defaults.
    window.__MORVANE_DOUBLE_CLICK__ = { ms: 0, px: 'far' };
    holdClicks(1000);
    expect(clickHeld({ x: 130, y: 200 }, 1010)).toBe(false);
    expect(clickHeld(here, 1400)).toBe(true);
  });
});

describe('the guard on the window', () => {
  let stop: () => void;
  let button: HTMLButtonElement;
  const pressed = vi.fn();
  beforeEach(() => {
    stop = installClickGuard();
    button = document.createElement('button');
    button.addEventListener('click', pressed);
    document.body.append(button);
    pressed.mockClear();
  });
  afterEach(() => {
    stop();
    button.remove();
  });
  const click = (detail: number) =>
    button.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, detail, clientX: 10, clientY: 10 }));

  it('stops a pointer click during a hold before any element sees it', () => {
    window.dispatchEvent(new MouseEvent('pointerdown', { clientX: 10, clientY: 12 }));
    holdClicks();
    expect(click(1)).toBe(false); // default prevented: a check box beneath does not toggle either
    expect(click(2)).toBe(false);
    expect(pressed).not.toHaveBeenCalled();
  });

  it('never holds back the keyboard, and passes clicks when nothing moved', () => {
    click(1);
    holdClicks();
    click(0);
    expect(pressed).toHaveBeenCalledTimes(2);
  });

  it('lets clicks through again once removed', () => {
    stop();
    holdClicks();
    click(1);
    expect(pressed).toHaveBeenCalledTimes(1);
    stop = installClickGuard();
  });
});

const own = (id: string, name = id): Loadout => ({ ...blankLoadout(() => id), name, workdir: '/w' });

/** A command whose answer the test gives when it likes. */
function deferred() {
  let answer!: (value: unknown) => void;
  const promise = new Promise((resolve) => (answer = resolve));
  return { promise, answer };
}

describe('the actions that move things', () => {
  it('a second delete press while the first is out deletes nothing more, and the reload holds clicks', async () => {
    const gate = deferred();
    const shell = installFakeShell({ delete_profile: () => gate.promise, list_profiles: [] });
    const first = deleteLoadout(own('a', 'Alpha'));
    const second = deleteLoadout(own('a', 'Alpha'));
    gate.answer(null);
    await Promise.all([first, second]);
    expect(shell.calls.filter((c) => c.cmd === 'delete_profile')).toHaveLength(1);
    expect(page.toastText).toBe('"Alpha" deleted.');
    expect(clickHeld(here)).toBe(true);
  });

  it('a press while the reload after a delete is still out deletes nothing more', async () => {
    const gate = deferred();
    const shell = installFakeShell({ delete_profile: null, list_profiles: () => gate.promise });
    const first = deleteLoadout(own('a', 'Alpha'));
    await vi.waitFor(() => expect(shell.calls.map((c) => c.cmd)).toEqual(['delete_profile', 'list_profiles']));
    expect(await deleteLoadout(own('a', 'Alpha'))).toBe(false);
    gate.answer([]);
    expect(await first).toBe(true);
    expect(shell.calls.filter((c) => c.cmd === 'delete_profile')).toHaveLength(1);
  });

  it('a failed delete moves nothing and holds nothing', async () => {
    installFakeShell({ delete_profile: () => { throw 'profile not found: a'; } });
    await deleteLoadout(own('a'));
    expect(page.toastText).toBe('Delete failed: profile not found: a');
    expect(clickHeld(here)).toBe(false);
  });

  it('a double press on Save saves once and holds clicks once the editor closes', async () => {
    const gate = deferred();
    const shell = installFakeShell({ save_profile: () => gate.promise, list_profiles: [own('n', 'New')] });
    openEditor(own('n', 'New'));
    const first = saveLoadout();
    const second = saveLoadout();
    expect(clickHeld(here)).toBe(false);
    gate.answer(null);
    await Promise.all([first, second]);
    expect(shell.calls.filter((c) => c.cmd === 'save_profile')).toHaveLength(1);
    expect(page.editing).toBeNull();
    expect(page.toastText).toBe('Saved.');
    expect(clickHeld(here)).toBe(true);
  });

  it('a launch pressed again while it runs is sent once; its end holds clicks', async () => {
    const gate = deferred();
    const shell = installFakeShell({ launch_agent: () => gate.promise });
    page.launching = own('a');
    const first = startLaunch();
    expect(page.launchBusy).toBe(true);
    await startLaunch();
    gate.answer('claude launched in /w');
    await first;
    expect(shell.calls.filter((c) => c.cmd === 'launch_agent')).toHaveLength(1);
    expect(page.launching).toBeNull();
    expect(clickHeld(here)).toBe(true);
  });
});

describe('a held key', () => {
  const press = (target: Element, init: KeyboardEventInit) => {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event;
  };
  it('presses a button once: its repeats are held back, but not where Enter is typing', () => {
    document.body.innerHTML = '<button>b</button><div role="button" tabindex="0">d</div><textarea></textarea><input>';
    const [button, div, area, input] = [...document.body.children];
    const cases: [Element, KeyboardEventInit, boolean][] = [
      [button, { key: 'Enter', repeat: true }, true],
      [div, { key: 'Enter', repeat: true }, true],
      [button, { key: 'Unidentified', code: 'NumpadEnter', repeat: true }, true],
      [button, { key: 'Enter' }, false],
      [button, { key: 'a', repeat: true }, false],
      [area, { key: 'Enter', repeat: true }, false],
      [input, { key: 'Enter', repeat: true }, false]
    ];
    const stop = installClickGuard();
    try {
      for (const [target, init, held] of cases) expect(press(target, init).defaultPrevented, JSON.stringify(init)).toBe(held);
    } finally {
      stop();
      document.body.replaceChildren();
    }
  });
});
