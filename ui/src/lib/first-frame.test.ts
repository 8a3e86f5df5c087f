// The head script that sets the root attributes before the first frame must
// read every stored entry exactly as the settings module does, or the page
// would change its look when the module takes over.
import { describe, expect, it, vi } from 'vitest';
import script from '../../static/first-frame.js?raw';

const KEY = 'morvane.settings';
const root = document.documentElement;
const ATTRS = ['data-theme', 'data-motion', 'data-backdrop'];

function attributes() {
  return ATTRS.map((a) => root.getAttribute(a));
}

function store(entry: string | undefined) {
  localStorage.clear();
  if (entry !== undefined) localStorage.setItem(KEY, entry);
  for (const a of ATTRS) root.removeAttribute(a);
}

async function fromModule() {
  vi.resetModules();
  await import('./settings.svelte');
  return attributes();
}

function fromScript() {
  new Function(script)();
  return attributes();
}

describe('the first-frame script', () => {
  const entries = [
    undefined,
    '',
    '{"theme":"light"}',
    '{"theme":"light","reduceMotion":true,"showBackdrop":false,"autoUpdate":false}',
    '{"theme":"blue","reduceMotion":"false"}',
    '{"theme":{"a":1},"reduceMotion":0,"showBackdrop":""}',
    '{"theme":null,"reduceMotion":null,"showBackdrop":null}',
    '{"showBackdrop":0,"extra":1}',
    'not json',
    '[1,2]',
    'null',
    '"light"'
  ];

  it.each(entries)('stored %s: the same attributes as the settings module', async (entry) => {
    store(entry);
    const early = fromScript();
    store(entry);
    expect(early).toEqual(await fromModule());
  });

  it('falls back to the defaults when storage cannot be reached', () => {
    store(undefined);
    const spy = vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new Error('storage is off');
    });
    expect(fromScript()).toEqual(['dark', 'full', 'on']);
    spy.mockRestore();
  });
});
