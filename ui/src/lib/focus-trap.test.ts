import { afterEach, describe, expect, it } from 'vitest';
import { clickHeld, pointerAt, releaseClicks } from './clickGuard';
import { nextStop, tabStops, trapFocus } from './focus-trap';

afterEach(() => document.body.replaceChildren());

function dialogWith(html: string) {
  const dialog = document.createElement('div');
  dialog.tabIndex = -1;
  dialog.innerHTML = html;
  document.body.append(dialog);
  return dialog;
}

describe('nextStop', () => {
  const [a, b, c] = ['a', 'b', 'c'].map((id) => Object.assign(document.createElement('button'), { id }));
  const stops = [a, b, c];
  const cases: [string, Element | null, boolean, HTMLElement | null][] = [
    ['Tab from the first', a, false, b],
    ['Tab from the last wraps', c, false, a],
    ['Shift+Tab from the first wraps', a, true, c],
    ['Shift+Tab from the middle', b, true, a],
    ['Tab from outside enters at the start', document.body, false, a],
    ['Shift+Tab from outside enters at the end', document.body, true, c],
    ['nothing focused', null, false, a]
  ];
  it.each(cases)('%s', (_, from, back, want) => expect(nextStop(stops, from, back)).toBe(want));
  it('has nowhere to go in a dialog without controls', () => expect(nextStop([], a, false)).toBeNull());
});

describe('tabStops', () => {
  it('takes enabled controls in document order and leaves out script-only and disabled ones', () => {
    const dialog = dialogWith(
      '<button id="x">x</button><div tabindex="-1">d</div><input id="i"><button disabled>off</button>' +
        '<input type="hidden"><div tabindex="0" id="t">t</div><div inert><button>in</button></div><select id="s"></select>'
    );
    expect(tabStops(dialog).map((e) => e.id)).toEqual(['x', 'i', 't', 's']);
  });
});

describe('trapFocus', () => {
  it('takes focus on open, keeps Tab inside and gives focus back to the opener on close', () => {
    const opener = document.createElement('button');
    const outside = document.createElement('button');
    document.body.append(opener, outside);
    opener.focus();
    const dialog = dialogWith('<button id="one">1</button><button id="two">2</button>');
    const trap = trapFocus(dialog);
    expect(document.activeElement).toBe(dialog);

    const tab = (shiftKey = false) =>
      document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true }));
    const seen: string[] = [];
    for (let i = 0; i < 3; i++) {
      tab();
      seen.push(document.activeElement!.id);
    }
    expect(seen).toEqual(['one', 'two', 'one']);
    tab(true);
    expect(document.activeElement!.id).toBe('two');
    outside.focus(); // a click on the title bar, above the dialog
    tab();
    expect(document.activeElement!.id).toBe('one');

    trap?.destroy?.();
    dialog.remove();
    expect(document.activeElement).toBe(opener);
    // Closed: Tab is the engine's again.
    expect(opener.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true, cancelable: true }))).toBe(true);
  });

  it("takes WebKitGTK's Shift+Tab, which names only the key's code, for Shift+Tab", () => {
    const dialog = dialogWith('<button id="one">1</button><button id="two">2</button>');
    const trap = trapFocus(dialog);
    dialog.querySelector<HTMLElement>('#one')!.focus();
    const event = new KeyboardEvent('keydown', { key: 'Unidentified', code: 'Tab', shiftKey: true, bubbles: true, cancelable: true });
    document.activeElement!.dispatchEvent(event);
    expect([event.defaultPrevented, document.activeElement!.id]).toEqual([true, 'two']);
    trap?.destroy?.();
  });

  it('holds back the clicks that follow its opening and its closing', () => {
    releaseClicks();
    pointerAt({ x: 10, y: 10 });
    const dialog = dialogWith('<button>1</button>');
    const trap = trapFocus(dialog);
    expect(clickHeld({ x: 10, y: 10 })).toBe(true);
    releaseClicks();
    pointerAt({ x: 10, y: 10 });
    trap?.destroy?.();
    expect(clickHeld({ x: 10, y: 10 })).toBe(true);
    releaseClicks();
  });

  it('leaves focus alone on close when the opener has gone', () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const dialog = dialogWith('<button>1</button>');
    const trap = trapFocus(dialog);
    opener.remove();
    trap?.destroy?.();
    expect(document.activeElement).toBe(dialog);
  });
});
