/** The colour family of a finding's severity; an unknown severity has none of its own. */
export function severityTone(severity: string): 'bad' | 'warn' | 'good' | 'none' {
  if (severity === 'crit') return 'bad';
  if (severity === 'warn') return 'warn';
  if (severity === 'info') return 'good';
  return 'none';
}

export function findingCount(n: number): string {
  return `${n} open`;
}
