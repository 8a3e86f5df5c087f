import { describe, expect, it } from 'vitest';
import { rowPadding, rowsInView, type GridRuler, type RowRange, type Viewport } from './rows';

// Three columns of 194 px rows with 14 px gaps: a row every 208 px.
const cards: GridRuler = { columns: 3, row: 194, gap: 14 };
const list: GridRuler = { columns: 1, row: 33, gap: 8 };

describe('rowsInView', () => {
  it('builds the rows on the screen and a screen above and below, within the list', () => {
    const cases: [string, number, GridRuler, Viewport, RowRange][] = [
      // 800 px of screen with the grid's top 300 px down: rows up to 1,300 px into the grid.
      ['top of the view', 600, cards, { top: 300, height: 800 }, { first: 0, last: 6 }],
      ['scrolled to row 20', 600, cards, { top: -20 * 208, height: 800 }, { first: 16, last: 27 }],
      ['at the end', 600, cards, { top: -199 * 208 + 700, height: 800 }, { first: 191, last: 199 }],
      ['a short list', 7, cards, { top: 0, height: 800 }, { first: 0, last: 2 }],
      ['a first screen of cards, whole', 64, list, { top: 2000, height: 800 }, { first: 0, last: 63 }],
      ['list density', 5000, list, { top: -41 * 1000, height: 600 }, { first: 985, last: 1029 }],
      ['grid far below the screen', 600, cards, { top: 5000, height: 800 }, { first: 0, last: 0 }],
      ['grid far above the screen', 600, cards, { top: -100000, height: 800 }, { first: 199, last: 199 }],
    ];
    for (const [what, count, ruler, view, range] of cases) expect(rowsInView(count, ruler, view), what).toEqual(range);
  });

  it('keeps the focused row and its neighbours where they join the rows in view, and only there', () => {
    const view = { top: -20 * 208, height: 800 };
    expect(rowsInView(600, cards, view, { first: 27, last: 29 })).toEqual({ first: 16, last: 29 });
    expect(rowsInView(600, cards, view, { first: 13, last: 15 })).toEqual({ first: 13, last: 27 });
    expect(rowsInView(600, cards, view, { first: -1, last: 1 })).toEqual({ first: 16, last: 27 });
    expect(rowsInView(600, cards, { top: 0, height: 800 }, { first: -1, last: 1 })).toEqual({ first: 0, last: 7 });
  });

  it('builds nothing it cannot place: no measurement, no viewport or no card', () => {
    expect(rowsInView(600, null, { top: 0, height: 800 })).toBeNull();
    expect(rowsInView(600, cards, null)).toBeNull();
    expect(rowsInView(0, cards, { top: 0, height: 800 })).toBeNull();
  });
});

describe('rowPadding', () => {
  it('holds the place of the rows before and after the ones built, to the pixel', () => {
    // 600 cards in 3 columns: 200 rows, 199 gaps; the whole grid is 200 * 194 + 199 * 14 px.
    const whole = 200 * 194 + 199 * 14;
    for (const range of [{ first: 0, last: 199 }, { first: 0, last: 10 }, { first: 16, last: 27 }, { first: 191, last: 199 }]) {
      const { top, bottom } = rowPadding(600, cards, range);
      const rows = range.last - range.first + 1;
      expect(top + rows * 194 + (rows - 1) * 14 + bottom, JSON.stringify(range)).toBe(whole);
      expect(top).toBe(range.first * 208);
    }
    // A last row not full still counts as a row.
    expect(rowPadding(601, cards, { first: 0, last: 0 }).bottom).toBe(200 * 208);
  });
});
