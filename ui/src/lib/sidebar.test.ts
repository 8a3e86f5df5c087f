import { describe, expect, it } from 'vitest';
import { svgShapes, versionLine } from './sidebar';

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

describe('svgShapes', () => {
  it('gives what lies inside the svg element, and nothing for a text without one', () => {
    const cases: [string, string][] = [
      ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">\n  <rect width="8"/>\n  <path d="M0 0"/>\n</svg>\n',
        '<rect width="8"/>\n  <path d="M0 0"/>'],
      ['<?xml version="1.0"?>\n<svg><circle r="1"/></svg>', '<circle r="1"/>'],
      ['<svg/>', ''],
      ['<svgx><rect/></svgx>', ''],
      ['no picture', '']
    ];
    for (const [svg, shapes] of cases) expect(svgShapes(svg), svg).toBe(shapes);
  });
});
