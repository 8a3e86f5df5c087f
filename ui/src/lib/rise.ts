// Start delays of the rise animation in long lists.

/**
 * How many cards of a list rise one after another: about what the first screen
 * shows of a skill grid in a large window. Every later card starts with the last
 * of these delays, so a card far down a long list is never left invisible while
 * the ones above it rise, and the whole list has risen within a second.
 */
export const STAGGERED_CARDS = 16;

/**
 * How many cards of a list rise at all: several screens' worth. A card further
 * down could only be seen rising by a jump to it within the list's first second,
 * so it is shown at rest and costs the engine no animation.
 */
export const RISING_CARDS = 64;

/** The start delay in ms of the card at `position` (from 0) when each waits `step` ms more. */
export function riseDelay(position: number, step: number): number {
  return Math.min(position, STAGGERED_CARDS - 1) * step;
}

/** Whether the card built at `position` rises into place. */
export function rises(position: number): boolean {
  return position < RISING_CARDS;
}
