import { describe, expect, it } from 'vitest';
import { versionLine } from './sidebar';

describe('versionLine', () => {
  it('shows the version number only, so "read-only" fits, and the whole answer as the tooltip', () => {
    const cases: [string, string][] = [
      ['2.1.348 (Claude Code)', 'claude 2.1.348 · read-only'],
      ['2.0.0-beta.3 (Claude Code)', 'claude 2.0.0-beta.3 · read-only'],
      ['not found', 'claude not found · read-only'],
      ['\u2026', 'claude \u2026 · read-only']
    ];
    for (const [answer, text] of cases) {
      expect(versionLine(answer), answer).toEqual({ text, title: `claude ${answer} · read-only` });
    }
  });
});
