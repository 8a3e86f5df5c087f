/** How a server's status, scope and transport are drawn on its card. */

export interface StatusDisplay {
  /** Class of the dot: carries its colour and, for the known states, its glow. */
  tone: 'good' | 'warn' | 'bad' | 'none';
  label: string;
}

const STATUS: Record<string, StatusDisplay> = {
  connected: { tone: 'good', label: 'connected' },
  'needs-auth': { tone: 'warn', label: 'auth required' },
  pending: { tone: 'warn', label: 'pending' },
  error: { tone: 'bad', label: 'error' }
};

export function statusDisplay(status: string): StatusDisplay {
  return Object.hasOwn(STATUS, status) ? STATUS[status] : { tone: 'none', label: 'unknown' };
}

/** Badge colours shared with the skill cards: "plugin" and "project" have their own, the rest are neutral. */
export function scopeTone(scope: string): 'plugin' | 'project' | 'default' {
  if (scope === 'plugin' || scope === 'managed') return 'plugin';
  if (scope === 'project') return 'project';
  return 'default';
}

export function transportTag(transport: string): { text: string; http: boolean } {
  return transport === 'http' ? { text: 'HTTP', http: true } : { text: 'stdio', http: false };
}
