import { describe, expect, it } from 'vitest';
import { RISING_CARDS, rises, riseDelay, STAGGERED_CARDS } from './rise';

describe('riseDelay', () => {
  it('staggers the first screen by the step, then holds the last of those delays', () => {
    const last = (STAGGERED_CARDS - 1) * 28;
    const cases: [number, number][] = [
      [0, 0],
      [1, 28],
      [STAGGERED_CARDS - 1, last],
      [STAGGERED_CARDS, last],
      [999, last],
      [4999, last]
    ];
    for (const [position, delay] of cases) expect(riseDelay(position, 28), String(position)).toBe(delay);
  });

  it('lets every card of a long list finish rising within a second, and the far ones rest', () => {
    const riseMs = 500;
    expect(riseDelay(100_000, 28) + riseMs).toBeLessThanOrEqual(1000);
    expect([0, STAGGERED_CARDS, RISING_CARDS - 1, RISING_CARDS, 4999].map(rises)).toEqual([true, true, true, false, false]);
  });
});
