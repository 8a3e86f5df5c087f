import { describe, expect, it } from 'vitest';
import { chunkHeight, inChunks } from './chunks';

describe('inChunks', () => {
  it('cuts a list into blocks in order, the last holding what is left', () => {
    const cases: [number, number, number[]][] = [
      [0, 50, []],
      [1, 50, [1]],
      [50, 50, [50]],
      [51, 50, [50, 1]],
      [260, 50, [50, 50, 50, 50, 50, 10]]
    ];
    for (const [n, size, lengths] of cases) {
      const items = Array.from({ length: n }, (_, i) => i);
      const chunks = inChunks(items, size);
      expect(chunks.map((c) => c.length), `${n} by ${size}`).toEqual(lengths);
      expect(chunks.flat()).toEqual(items);
    }
  });
});

describe('chunkHeight', () => {
  it('counts the rows a block fills and the gaps between them', () => {
    const cards = { columns: 3, row: 194, gap: 14 };
    const cases: [number, { columns: number; row: number; gap: number }, number | null][] = [
      [50, cards, 17 * 194 + 16 * 14],
      [48, cards, 16 * 194 + 15 * 14],
      [1, cards, 194],
      [50, { columns: 1, row: 55, gap: 8 }, 50 * 55 + 49 * 8],
      [7, { columns: 0, row: 10, gap: 0 }, 70]
    ];
    for (const [count, ruler, height] of cases) expect(chunkHeight(count, ruler), `${count} in ${ruler.columns}`).toBe(height);
    expect(chunkHeight(50, null)).toBeNull();
    expect(chunkHeight(0, cards)).toBeNull();
  });
});
