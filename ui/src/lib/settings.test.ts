import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const KEY = 'morvane.settings';
const root = document.documentElement;

// The settings are read when the module is first evaluated, so each case
// stores its entry and then loads a fresh copy of the module.
async function freshModule(stored?: string) {
  localStorage.clear();
  if (stored !== undefined) localStorage.setItem(KEY, stored);
  return load();
}

// A fresh copy of the module brings a fresh copy of the runtime with it.
async function load() {
  vi.resetModules();
  const { flushSync } = await import('svelte');
  return { ...(await import('./settings.svelte')), flushSync };
}

function attributes() {
  return [root.getAttribute('data-theme'), root.getAttribute('data-motion'), root.getAttribute('data-backdrop')];
}

function watch(mod: Awaited<ReturnType<typeof load>>) {
  const stop = mod.watchSettings();
  mod.flushSync();
  return stop;
}

beforeEach(() => {
  for (const a of ['data-theme', 'data-motion', 'data-backdrop']) root.removeAttribute(a);
});
afterEach(() => vi.restoreAllMocks());

describe('loading and applying', () => {
  const cases: { stored: string | undefined; attrs: string[]; after: string }[] = [
    { stored: undefined, attrs: ['dark', 'full', 'on'], after: '{"theme":"dark","reduceMotion":false,"showBackdrop":true,"autoUpdate":true}' },
    { stored: '{"theme":"light"}', attrs: ['light', 'full', 'on'], after: '{"theme":"light","reduceMotion":false,"showBackdrop":true,"autoUpdate":true}' },
    { stored: '{"theme":"blue","reduceMotion":"false"}', attrs: ['blue', 'reduced', 'on'], after: '{"theme":"blue","reduceMotion":"false","showBackdrop":true,"autoUpdate":true}' },
    { stored: '{"showBackdrop":0,"autoUpdate":null,"extra":1}', attrs: ['dark', 'full', 'off'], after: '{"theme":"dark","reduceMotion":false,"showBackdrop":0,"autoUpdate":true}' },
    { stored: '{"reduceMotion":""}', attrs: ['dark', 'full', 'on'], after: '{"theme":"dark","reduceMotion":"","showBackdrop":true,"autoUpdate":true}' },
    { stored: 'not json', attrs: ['dark', 'full', 'on'], after: '{"theme":"dark","reduceMotion":false,"showBackdrop":true,"autoUpdate":true}' },
    { stored: '[1,2]', attrs: ['dark', 'full', 'on'], after: '{"theme":"dark","reduceMotion":false,"showBackdrop":true,"autoUpdate":true}' },
    { stored: 'null', attrs: ['dark', 'full', 'on'], after: '{"theme":"dark","reduceMotion":false,"showBackdrop":true,"autoUpdate":true}' }
  ];

  it.each(cases)('stored $stored', async ({ stored, attrs, after }) => {
    const mod = await freshModule(stored);
    // Applied while the module is evaluated, before any component exists.
    expect(attributes()).toEqual(attrs);
    const stop = watch(mod);
    expect(localStorage.getItem(KEY)).toBe(after);
    stop();
  });
});

it('applies and stores every change at once', async () => {
  const mod = await freshModule();
  const stop = watch(mod);
  mod.settings.theme = 'light';
  mod.settings.reduceMotion = true;
  mod.settings.showBackdrop = false;
  mod.flushSync();
  expect(attributes()).toEqual(['light', 'reduced', 'off']);
  expect(JSON.parse(localStorage.getItem(KEY)!)).toEqual({ theme: 'light', reduceMotion: true, showBackdrop: false, autoUpdate: true });
  stop();
});

it('keeps working when storage refuses reads and writes', async () => {
  vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
    throw new Error('SecurityError');
  });
  const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
    throw new Error('QuotaExceededError');
  });
  const mod = await load();
  expect(mod.settings).toEqual({ theme: 'dark', reduceMotion: false, showBackdrop: true, autoUpdate: true });
  const stop = watch(mod);
  mod.settings.theme = 'light';
  mod.flushSync();
  expect(setItem).toHaveBeenCalled();
  expect(root.getAttribute('data-theme')).toBe('light');
  stop();
});
