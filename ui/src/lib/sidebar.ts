// The sidebar's wording, kept apart from its drawing so it can be tested.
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

/** The footer's second line; the first keeps "Skills" plural and "Server" singular at every count. */
export function versionLine(version: string): string {
  return `claude ${version} · read-only`;
}
