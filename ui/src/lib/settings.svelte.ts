// The page's four user settings. They live in the web view's local storage
// under one key and take effect through three attributes on the root element,
// which the stylesheet reads. Storage failures are never shown: the settings
// still work in memory until the window closes.
import type { Point } from './types';

export const SETTINGS_KEY = 'morvane.settings';

/**
 * Stored values are taken as they were read, without a check of their type:
 * a stored "false" text stays a text (and counts as true) until it is changed.
 */
export interface Settings {
  theme: unknown;
  reduceMotion: unknown;
  showBackdrop: unknown;
  autoUpdate: unknown;
}

const DEFAULTS: Settings = { theme: 'dark', reduceMotion: false, showBackdrop: true, autoUpdate: true };
const FIELDS = Object.keys(DEFAULTS) as (keyof Settings)[];

function storage(): Storage | null {
  try {
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored object, or an empty one when storage, the entry or its JSON is not usable. */
export function loadSettings(): Record<string, unknown> {
  try {
    const parsed: unknown = JSON.parse(storage()?.getItem(SETTINGS_KEY) ?? '{}');
    if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
    return parsed as Record<string, unknown>;
  } catch {
    return {};
  }
}

/** Each field from the stored key of its name; missing or null gives the default. */
export function settingsFrom(stored: Record<string, unknown>): Settings {
  const out = { ...DEFAULTS };
  for (const field of FIELDS) {
    const value = stored[field];
    if (value !== undefined && value !== null) out[field] = value;
  }
  return out;
}

export const settings: Settings = $state(settingsFrom(loadSettings()));

/** The settings popover: drawn while open, growing from `origin`. */
export const settingsPanel: { open: boolean; origin: Point } = $state({ open: false, origin: { x: 0, y: 0 } });

/** Writes the three root attributes; a flag counts by its truth value. */
export function applySettings(): void {
  const root = document.documentElement;
  root.setAttribute('data-theme', String(settings.theme));
  root.setAttribute('data-motion', settings.reduceMotion ? 'reduced' : 'full');
  root.setAttribute('data-backdrop', settings.showBackdrop ? 'on' : 'off');
}

/** Stores the four fields, compact and in their order; a refused write is ignored. */
export function saveSettings(): void {
  const stored: Record<string, unknown> = {};
  for (const field of FIELDS) stored[field] = settings[field];
  try {
    storage()?.setItem(SETTINGS_KEY, JSON.stringify(stored));
  } catch {
    // Storage full or forbidden: the settings in memory keep their values.
  }
}

/**
 * Applies and stores the settings now and after every change of any of the
 * four. The frame starts it once; it lives as long as the page unless the
 * returned function stops it.
 */
export function watchSettings(): () => void {
  return $effect.root(() => {
    $effect(() => {
      for (const field of FIELDS) void settings[field];
      applySettings();
      saveSettings();
    });
  });
}

/** Opens the panel so that it grows from `origin`. */
export function openSettings(origin: Point): void {
  settingsPanel.origin = origin;
  settingsPanel.open = true;
}

// Applied while the module is evaluated, before anything is drawn, so the first
// frame already shows the right palette, motion and backdrop.
if (typeof document !== 'undefined') applySettings();
