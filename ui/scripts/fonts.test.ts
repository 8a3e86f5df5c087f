import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, it } from 'vitest';
// @ts-expect-error: a plain build script without type declarations
import { build, RANGES } from './fonts.mjs';

const out = mkdtempSync(join(tmpdir(), 'morvane-fonts-'));
afterAll(() => rmSync(out, { recursive: true, force: true }));

it('writes 40 faces over 14 named files, each face with its subset range and swap display', () => {
  expect(build(out)).toBe(40);
  const files = readdirSync(out).sort();
  const fonts = files.filter((f) => f.endsWith('.woff2'));
  expect(fonts).toHaveLength(14);
  for (const f of fonts) expect(f).toMatch(/^(hankengrotesk|cormorantgaramond)-[0-9a-f]{8}\.woff2$/);
  expect(fonts.filter((f) => f.startsWith('hankengrotesk'))).toHaveLength(4);
  expect(files).toEqual(expect.arrayContaining(['fonts.css', 'OFL.txt', 'README.md']));

  const css = readFileSync(join(out, 'fonts.css'), 'utf8');
  const faces = css.split('@font-face').slice(1);
  expect(faces).toHaveLength(40);
  const used = new Set<string>();
  for (const face of faces) {
    expect(face).toContain('font-display: swap;');
    const src = /url\(\/fonts\/([^)]+)\) format\('woff2'\)/.exec(face)![1];
    used.add(src);
    const range = /unicode-range: ([^;]+);/.exec(face)![1];
    expect(Object.values(RANGES)).toContain(range);
  }
  expect([...used].sort()).toEqual(fonts);
  const count = (re: RegExp) => faces.filter((f) => re.test(f)).length;
  expect(count(/'Hanken Grotesk'[\s\S]*font-style: normal/)).toBe(20);
  expect(count(/'Cormorant Garamond'[\s\S]*font-style: normal/)).toBe(15);
  expect(count(/'Cormorant Garamond'[\s\S]*font-style: italic[\s\S]*font-weight: 500/)).toBe(5);
  expect(readFileSync(join(out, 'OFL.txt'), 'utf8')).toContain('SIL OPEN FONT LICENSE Version 1.1');
});

it('rewrites nothing that is unchanged and removes what it no longer makes', () => {
  build(out);
  const css = join(out, 'fonts.css');
  utimesSync(css, new Date(2000, 0, 1), new Date(2000, 0, 1));
  writeFileSync(join(out, 'hankengrotesk-00000000.woff2'), 'stale');
  build(out);
  expect(statSync(css).mtime.getFullYear()).toBe(2000);
  expect(readdirSync(out)).not.toContain('hankengrotesk-00000000.woff2');
  expect(readdirSync(out)).toHaveLength(17);
});
