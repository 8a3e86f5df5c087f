// Holds back clicks that would land on something that moved under the pointer.
//
// When a delete, a save or a launch changes the loadout list or closes an overlay, the card or
// button that was under the pointer is gone and another has taken its place. The rest of a burst
// of clicks there (a double click, or a user pressing again because nothing seemed to happen)
// must not act on that newcomer. So, from such a change, a pointer click is swallowed when it
// comes within the system's double-click time of the change or of the previous swallowed click,
// and within its double-click distance of where the pointer was at the change: the burst is over
// once the pointer has been still for that long, or has gone elsewhere. Keyboard activation (a
// click with detail 0) is not held back: the focus does not move with the list. The repeats of a
// held key are: holding Enter on a button presses it once.

/** Used where the window shell does not tell the system's own double-click time and distance. */
export const DEFAULT_DOUBLE_CLICK = { ms: 500, px: 5 };

/** The system's double-click time and distance as the window shell reports them, else the default. */
export function doubleClick(): { ms: number; px: number } {
  const given = typeof window === 'undefined' ? undefined : window.__MORVANE_DOUBLE_CLICK__;
  const ok = (n: unknown): n is number => typeof n === 'number' && n > 0;
  return {
    ms: ok(given?.ms) ? given.ms : DEFAULT_DOUBLE_CLICK.ms,
    px: ok(given?.px) ? given.px : DEFAULT_DOUBLE_CLICK.px
  };
}

interface Point {
  x: number;
  y: number;
}

let quietUntil = -Infinity;
let pointer: Point | null = null; // where the pointer was last seen
let heldAt: Point | null = null; // where it was at the change; null: anywhere
let heldSince = -Infinity; // the time of the change

/** Call right after the page moved something under the pointer. */
export function holdClicks(now: number = performance.now()): void {
  quietUntil = Math.max(quietUntil, now + doubleClick().ms);
  heldAt = pointer;
  heldSince = now;
}

/** Whether a pointer click at `at` and `now` is swallowed; a swallowed click prolongs the hold. */
export function clickHeld(at: Point, now: number = performance.now()): boolean {
  const { ms, px } = doubleClick();
  if (now >= quietUntil) return false;
  if (heldAt !== null && Math.hypot(at.x - heldAt.x, at.y - heldAt.y) > px) return false;
  quietUntil = now + ms;
  return true;
}

/**
 * Notes where the pointer is, as of the time `at` (the event's own time); the guard's listeners
 * call it. WebKitGTK may hand the page a move after a key pressed later (it sends the next move
 * only once the page has taken the last): a move made before the change still tells where the
 * pointer was at the change.
 */
export function pointerAt(at: Point, when: number = performance.now()): void {
  pointer = at;
  if (when <= heldSince) heldAt = at;
}

/** Ends any hold and forgets the pointer; tests use it between cases. */
export function releaseClicks(): void {
  quietUntil = heldSince = -Infinity;
  pointer = heldAt = null;
}

/** When the user made the event: its time stamp, where that is on the page's clock. */
function madeAt(event: Event): number {
  const now = performance.now();
  return event.timeStamp > 0 && event.timeStamp <= now ? event.timeStamp : now;
}

function track(event: PointerEvent | MouseEvent): void {
  pointerAt({ x: event.clientX, y: event.clientY }, madeAt(event));
}

// A click is timed by its own time stamp, when the user made it: a busy engine may hand it to the
// page long after, and the burst it belongs to is the user's, not the engine's.
function swallow(event: MouseEvent): void {
  if (event.detail === 0 || !clickHeld({ x: event.clientX, y: event.clientY }, madeAt(event))) return;
  event.preventDefault();
  event.stopImmediatePropagation();
}

// Where Enter is the user's typing, and its repeats are wanted.
const TYPING = 'input, textarea, select, [contenteditable]:not([contenteditable="false"])';

/** Whether a key press is a repeat of Enter on something that Enter presses. */
export function repeatedPress(event: KeyboardEvent): boolean {
  if (!event.repeat || (event.key !== 'Enter' && event.code !== 'Enter' && event.code !== 'NumpadEnter')) return false;
  return !(event.target instanceof Element && event.target.closest(TYPING));
}

function holdRepeat(event: KeyboardEvent): void {
  if (repeatedPress(event)) event.preventDefault();
}

/**
 * Listens on the window, before any element sees the click. Returns the function that stops
 * listening.
 */
export function installClickGuard(target: Window = window): () => void {
  const listeners: [string, (e: MouseEvent) => void][] = [
    ['pointermove', track],
    ['pointerdown', track],
    ['click', swallow],
    ['dblclick', swallow]
  ];
  for (const [name, listener] of listeners) target.addEventListener(name, listener as EventListener, true);
  target.addEventListener('keydown', holdRepeat, true);
  return () => {
    for (const [name, listener] of listeners) target.removeEventListener(name, listener as EventListener, true);
    target.removeEventListener('keydown', holdRepeat, true);
  };
}
