import { afterEach, describe, expect, it } from 'vitest';
import { trapFocus } from './focus-trap';
import { LINE_PX, scrollDelta, scrollTarget } from './scroll-keys';

afterEach(() => document.body.replaceChildren());

/** An element that scrolls, with the heights jsdom does not lay out. */
function scroller(tag = 'div', client = 500, height = 2000): HTMLElement {
  const el = document.createElement(tag);
  el.style.overflowY = 'auto';
  Object.defineProperty(el, 'clientHeight', { value: client });
  Object.defineProperty(el, 'scrollHeight', { value: height });
  return el;
}

function keyOn(target: Element, key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, ...init });
  Object.defineProperty(event, 'target', { value: target });
  return event;
}

describe('scrollDelta', () => {
  it('moves by a page, a line or to an end, and leaves keys to the controls that use them', () => {
    const box = scroller();
    document.body.innerHTML = '<button>b</button><input><select></select><p>text</p><div role="tab">t</div>';
    const [button, input, select, text, tab] = [...document.body.children];
    const page = 500 - LINE_PX;
    const cases: [Element, string, KeyboardEventInit, number | null][] = [
      [text, 'PageDown', {}, page],
      [text, 'PageUp', {}, -page],
      [text, 'End', {}, 2000],
      [text, 'Home', {}, -2000],
      [text, 'ArrowDown', {}, LINE_PX],
      [text, ' ', {}, page],
      [text, ' ', { shiftKey: true }, -page],
      [button, 'PageDown', {}, page],
      [button, ' ', {}, null],
      [button, 'ArrowDown', {}, LINE_PX],
      [tab, 'ArrowDown', {}, null],
      [input, 'PageDown', {}, null],
      [select, 'ArrowDown', {}, null],
      [text, 'PageDown', { ctrlKey: true }, null],
      [text, 'a', {}, null]
    ];
    for (const [target, key, init, want] of cases) {
      expect(scrollDelta(keyOn(target, key, init), box), `${target.tagName} ${key} ${JSON.stringify(init)}`).toBe(want);
    }
  });
});

describe('scrollTarget', () => {
  it('takes the box around the focus, else the content column, and inside a dialog its body', () => {
    const column = scroller('main');
    const sidebar = document.createElement('nav');
    sidebar.innerHTML = '<button>Health</button>';
    const list = scroller('div', 100, 300);
    list.innerHTML = '<button>row</button>';
    column.append(list);
    document.body.append(sidebar, column);
    expect(scrollTarget(sidebar.firstElementChild, column)).toBe(column);
    expect(scrollTarget(list.firstElementChild, column)).toBe(list);
    expect(scrollTarget(document.body, column)).toBe(column);

    const dialog = document.createElement('div');
    dialog.tabIndex = -1;
    const body = scroller();
    body.innerHTML = '<p>Path</p>';
    dialog.append(document.createElement('header'), body);
    document.body.append(dialog);
    const trap = trapFocus(dialog);
    try {
      expect(scrollTarget(dialog, column)).toBe(body);
      expect(scrollTarget(sidebar.firstElementChild, column)).toBe(body);
    } finally {
      trap?.destroy?.();
    }
  });
});
