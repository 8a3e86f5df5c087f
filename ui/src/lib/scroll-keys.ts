// Scrolling by keyboard. The document itself never scrolls: the content column
// does, and so do the bodies of dialogs and popovers. An engine scrolls the box
// around the focused element, and WebKitGTK scrolls nothing at all when that
// element lies outside every scrolling box (a sidebar entry, the page's body):
// the column could then not be moved by keyboard. So the page scrolls for the
// keys itself, in every engine alike: the box around the focus, else the open
// dialog's body, else the content column.
import { topDialog } from './focus-trap';

/** How far one arrow press moves, in pixels; a page is the box's height less one such line. */
export const LINE_PX = 40;

type Move = (box: HTMLElement) => number;

const MOVES: Record<string, Move> = {
  PageDown: (box) => box.clientHeight - LINE_PX,
  PageUp: (box) => -(box.clientHeight - LINE_PX),
  End: (box) => box.scrollHeight,
  Home: (box) => -box.scrollHeight,
  ArrowDown: () => LINE_PX,
  ArrowUp: () => -LINE_PX,
  ' ': (box) => box.clientHeight - LINE_PX
};

// The keys that other controls use for themselves: a text field moves its
// caret, a selection its value, a button presses on Space, and a group of
// tabs, options or radio buttons moves between them with the arrows.
const TYPING = 'input, textarea, select, [contenteditable]:not([contenteditable="false"])';
const OWN_SPACE =
  'button, a[href], summary, [role="button"], [role="switch"], [role="checkbox"], [role="option"], [role="radio"], [role="tab"], [role="menuitem"]';
const OWN_ARROWS =
  '[role="listbox"], [role="option"], [role="radiogroup"], [role="radio"], [role="tablist"], [role="tab"], [role="slider"], [role="menu"], [role="menuitem"]';

function scrolls(el: Element): el is HTMLElement {
  if (!(el instanceof HTMLElement) || el.scrollHeight <= el.clientHeight) return false;
  const y = getComputedStyle(el).overflowY;
  return y === 'auto' || y === 'scroll';
}

/** The nearest box around `from` (itself included) that scrolls, stopping at `within`. */
function scrollerAround(from: Element | null, within: Element | null): HTMLElement | null {
  for (let el = from; el && el !== document.body; el = el.parentElement) {
    if (scrolls(el)) return el;
    if (el === within) break;
  }
  return null;
}

/** The first box inside `root` that scrolls, in document order. */
function scrollerInside(root: Element): HTMLElement | null {
  for (const el of root.querySelectorAll('*')) if (scrolls(el)) return el;
  return null;
}

/**
 * The box the key should move: the one around the focus; in an open dialog,
 * else the dialog's own scrolling body; outside any, the content column.
 */
export function scrollTarget(focused: Element | null, column: HTMLElement | null): HTMLElement | null {
  const dialog = topDialog();
  if (dialog) {
    const inside = focused && dialog.contains(focused) ? focused : dialog;
    return scrollerAround(inside, dialog) ?? scrollerInside(dialog);
  }
  return scrollerAround(focused, null) ?? (column && scrolls(column) ? column : null);
}

/** How far `event` should scroll `box`, or null when the key is not a scrolling key here. */
export function scrollDelta(event: KeyboardEvent, box: HTMLElement): number | null {
  if (event.altKey || event.ctrlKey || event.metaKey) return null;
  const move = MOVES[event.key];
  if (!move) return null;
  const target = event.target instanceof Element ? event.target : null;
  if (target?.closest(TYPING)) return null;
  if (event.key === ' ' && target?.closest(OWN_SPACE)) return null;
  if ((event.key === 'ArrowUp' || event.key === 'ArrowDown') && target?.closest(OWN_ARROWS)) return null;
  const delta = move(box);
  return event.key === ' ' && event.shiftKey ? -delta : delta;
}

/**
 * Listens on the window for scrolling keys that nothing else took, and scrolls
 * the box they belong to. `column` gives the content column. Returns the
 * function that stops listening.
 */
export function installScrollKeys(column: () => HTMLElement | null, target: Window = window): () => void {
  const onKeydown = (event: KeyboardEvent) => {
    if (event.defaultPrevented) return;
    const focused = document.activeElement;
    const box = scrollTarget(focused, column());
    if (!box) return;
    const delta = scrollDelta(event, box);
    if (delta === null) return;
    event.preventDefault();
    box.scrollBy({ top: delta, behavior: 'instant' });
  };
  target.addEventListener('keydown', onKeydown);
  return () => target.removeEventListener('keydown', onKeydown);
}
