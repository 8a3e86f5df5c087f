// Holds back clicks that would land on something that moved under the pointer.
//
// When a delete, a save or a launch changes the loadout list or closes an overlay, the card or
// button that was under the pointer is gone and another has taken its place. The rest of a burst
// of clicks (a double click, or a user pressing again because nothing seemed to happen) must not
// act on that newcomer. So, from such a change, a pointer click is swallowed when it comes
// within the system's double-click time of the change or of the previous swallowed click: the
// burst is over only once the pointer has been still for that long. Keyboard activation
// (a click with detail 0) is never held back: the focus did not move with the list.

/** Used where the window shell does not tell the system's own double-click time. */
export const DEFAULT_DOUBLE_CLICK_MS = 500;

/** The system's double-click time as the window shell reports it, else the default. */
export function doubleClickTime(): number {
  const ms = typeof window === 'undefined' ? undefined : window.__MORVANE_DOUBLE_CLICK_MS__;
  return typeof ms === 'number' && ms > 0 ? ms : DEFAULT_DOUBLE_CLICK_MS;
}

let quietUntil = -Infinity;

/** Call right after the page moved something under the pointer. */
export function holdClicks(now: number = performance.now()): void {
  quietUntil = Math.max(quietUntil, now + doubleClickTime());
}

/** Whether a pointer click at `now` is swallowed; a swallowed click prolongs the hold. */
export function clickHeld(now: number = performance.now()): boolean {
  if (now >= quietUntil) return false;
  quietUntil = now + doubleClickTime();
  return true;
}

/** Ends any hold; tests use it between cases. */
export function releaseClicks(): void {
  quietUntil = -Infinity;
}

function swallow(event: MouseEvent): void {
  if (event.detail === 0 || !clickHeld()) return;
  event.preventDefault();
  event.stopImmediatePropagation();
}

/**
 * Listens on the window, before any element sees the click. Returns the function that stops
 * listening.
 */
export function installClickGuard(target: Window = window): () => void {
  target.addEventListener('click', swallow, true);
  target.addEventListener('dblclick', swallow, true);
  return () => {
    target.removeEventListener('click', swallow, true);
    target.removeEventListener('dblclick', swallow, true);
  };
}
