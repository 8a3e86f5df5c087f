// The sidebar's wording and emblem, kept apart from its drawing so they can be tested.
import emblemSvg from '$icons/emblem.svg?raw';
import type { ViewKey } from './types';

export interface NavEntry {
  key: ViewKey;
  label: string;
  icon: 'list' | 'server' | 'star';
  count: 'skills' | 'servers' | null;
}

export const NAV_ENTRIES: readonly NavEntry[] = [
  { key: 'skills', label: 'Skills', icon: 'list', count: 'skills' },
  { key: 'mcp', label: 'MCPs', icon: 'server', count: 'servers' },
  { key: 'starter', label: 'Agent Starter', icon: 'star', count: null }
];

// A version number as `claude --version` begins its answer ("2.1.348 (Claude Code)").
const VERSION_NUMBER = /\d+(?:\.\d+)+(?:-[0-9A-Za-z.-]+)?(?:\+[0-9A-Za-z.-]+)?/;

/**
 * The footer's second line (the first keeps "Skills" plural and "Server" singular at every
 * count): the version shortened to its number, so "read-only" always fits, and the whole text as
 * the tooltip. A text without a number ("not found", "…") is shown as it is.
 */
export function versionLine(version: string): { text: string; title: string } {
  const number = VERSION_NUMBER.exec(version)?.[0] ?? version;
  return { text: `claude ${number} · read-only`, title: `claude ${version} · read-only` };
}

/** The shapes inside a picture's `<svg>` element, without the element itself. */
export function svgShapes(svg: string): string {
  const open = /<svg\b[^>]*>/.exec(svg);
  const close = svg.lastIndexOf('</svg>');
  if (open === null || close < open.index) return '';
  return svg.slice(open.index + open[0].length, close).trim();
}

/**
 * The application icon's picture, read from its source file when the page is built, so the
 * sidebar shows whatever the icons are made from.
 */
export const EMBLEM_SHAPES = svgShapes(emblemSvg);
