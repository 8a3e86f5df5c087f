// Keyboard focus for modal dialogs: opening one moves focus into it, Tab and
// Shift+Tab cycle through its controls only, and closing it hands focus back
// to what had it before (the control that opened it). The title bar stays
// clickable above every dialog, so Tab from anywhere outside comes back in.
// Opening and closing both change what lies under the pointer, so each holds
// back the clicks that follow (the rest of a double click on the opener or
// the closer).
import type { Action } from 'svelte/action';
import { holdClicks } from './clickGuard';

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])'
].join(',');

/** The dialog's controls that Tab reaches, in document order. */
export function tabStops(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) => el.tabIndex >= 0 && !el.closest('[inert]') && (el.checkVisibility?.() ?? true)
  );
}

/** Where Tab (or Shift+Tab) goes from `current`: round the stops, never out. */
export function nextStop(stops: HTMLElement[], current: Element | null, backwards: boolean): HTMLElement | null {
  if (stops.length === 0) return null;
  const at = current instanceof HTMLElement ? stops.indexOf(current) : -1;
  if (backwards) return at <= 0 ? stops[stops.length - 1] : stops[at - 1];
  return at === -1 || at === stops.length - 1 ? stops[0] : stops[at + 1];
}

/**
 * Whether the key is Tab, with or without Shift. WebKitGTK reports Shift+Tab
 * (the ISO_Left_Tab key) as key "Unidentified" with code "Tab" and shiftKey,
 * so the code counts as well as the key.
 */
export function isTab(event: KeyboardEvent): boolean {
  return event.key === 'Tab' || event.code === 'Tab';
}

// Open dialogs, the newest last: only the newest holds the keyboard.
const open: HTMLElement[] = [];

/** The newest open dialog, which holds the keyboard; null when none is open. */
export function topDialog(): HTMLElement | null {
  return open[open.length - 1] ?? null;
}

function onKeydown(event: KeyboardEvent) {
  const dialog = topDialog();
  if (!isTab(event) || !dialog || event.defaultPrevented) return;
  const target = nextStop(tabStops(dialog), document.activeElement, event.shiftKey);
  event.preventDefault();
  target?.focus();
}

/**
 * On the element with role "dialog": it must be focusable by script
 * (tabindex -1), and takes focus when it opens so that Tab starts inside it.
 */
export const trapFocus: Action<HTMLElement> = (dialog) => {
  const opener = document.activeElement;
  if (open.length === 0) document.addEventListener('keydown', onKeydown, true);
  open.push(dialog);
  dialog.focus({ preventScroll: true });
  holdClicks();
  return {
    destroy() {
      holdClicks();
      open.splice(open.indexOf(dialog), 1);
      if (open.length === 0) document.removeEventListener('keydown', onKeydown, true);
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus({ preventScroll: true });
    }
  };
};
