// A long card grid drawn only where it can be seen: the cards of the rows on
// the screen and about a screen above and below it are built, and the rows
// before and after them are held by the grid's own padding at the height they
// would take. Every card of a density has the same height, so the rows stand
// exactly where a grid of every card would put them, whatever the search,
// density or width; and a search, a density switch or a return to the view
// touches a few dozen cards whether the list holds twelve or five thousand.

/** Cards built before the grid has been measured: a first screen of a large window. */
export const FIRST_SCREEN_CARDS = 64;

/** How the grid lays out: its column count, one row's height and the gap between rows, in px. */
export interface GridRuler {
  columns: number;
  row: number;
  gap: number;
}

/** The rows built, from `first` to `last`, both included. */
export interface RowRange {
  first: number;
  last: number;
}

/** Where the grid stands in its scroller: its top from the scroller's top edge, and the scroller's height, in px. */
export interface Viewport {
  top: number;
  height: number;
}

/**
 * The rows of a grid of `count` cards that meet the viewport widened by one
 * viewport's height above and below, and the rows `keep` asks to be kept (the
 * row holding the keyboard focus and its neighbours) where they join that
 * range. A grid of no more than a first screen's cards is built whole. Null
 * while the grid is not measured, or has no card.
 */
export function rowsInView(count: number, ruler: GridRuler | null, view: Viewport | null, keep?: RowRange): RowRange | null {
  if (ruler === null || view === null || count === 0) return null;
  const rows = Math.ceil(count / ruler.columns);
  if (count <= FIRST_SCREEN_CARDS) return { first: 0, last: rows - 1 };
  const pitch = ruler.row + ruler.gap;
  const from = -view.top - view.height;
  const to = -view.top + 2 * view.height;
  let first = Math.max(0, Math.floor(from / pitch));
  let last = Math.min(rows - 1, Math.floor(to / pitch));
  if (keep && keep.last >= first - 1 && keep.first <= last + 1) {
    first = Math.max(0, Math.min(first, keep.first));
    last = Math.min(rows - 1, Math.max(last, keep.last));
  } else if (first > last) {
    // The grid is off the screen: its first row stands for it.
    first = last = Math.min(first, rows - 1);
  }
  return { first, last };
}

/** The padding above and below the built rows that holds the others' place, in px. */
export function rowPadding(count: number, ruler: GridRuler, range: RowRange): { top: number; bottom: number } {
  const rows = Math.ceil(count / ruler.columns);
  const pitch = ruler.row + ruler.gap;
  return { top: range.first * pitch, bottom: Math.max(0, rows - 1 - range.last) * pitch };
}

/**
 * Reads a laid-out grid: its column and row tracks as the engine resolved
 * them, and its row gap. Null while it has no box or no card.
 */
export function measureGrid(grid: HTMLElement): GridRuler | null {
  if (grid.getClientRects().length === 0) return null;
  const style = getComputedStyle(grid);
  const tracks = (list: string) => list.split(' ').filter((track) => track.endsWith('px'));
  const columns = tracks(style.gridTemplateColumns).length;
  const row = parseFloat(tracks(style.gridTemplateRows)[0] ?? '');
  if (columns === 0 || !(row > 0)) return null;
  return { columns, row, gap: parseFloat(style.rowGap) || 0 };
}

/** The nearest box around `node` that scrolls vertically, or the document's scroller. */
function scrollerOf(node: HTMLElement): HTMLElement {
  for (let el = node.parentElement; el && el !== document.body; el = el.parentElement) {
    const y = getComputedStyle(el).overflowY;
    if (y === 'auto' || y === 'scroll') return el;
  }
  return (document.scrollingElement as HTMLElement) ?? document.documentElement;
}

/** What `watchedGrid` reports to, and whether the grid's view is shown. */
export interface GridWatch {
  onchange: (ruler: GridRuler | null, view: Viewport) => void;
  active: boolean;
}

/**
 * An action on the grid: hands `onchange` the grid's ruler and viewport
 * whenever it scrolls, resizes or lays out anew, while `active`; becoming
 * active again reads it once more. Without a layout engine (no
 * ResizeObserver) it reports nothing.
 */
export function watchedGrid(node: HTMLElement, watch: GridWatch) {
  if (typeof ResizeObserver === 'undefined') return {};
  const scroller = scrollerOf(node);
  let frame = 0;
  const read = () => {
    frame = 0;
    if (!watch.active || node.getClientRects().length === 0) return;
    const top = node.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
    watch.onchange(measureGrid(node), { top, height: scroller.clientHeight });
  };
  // A scroll is read at once, so the rows it brings in are built for the very
  // frame that shows them; a change of size once a frame.
  const soon = () => (frame ||= requestAnimationFrame(read));
  const observer = new ResizeObserver(soon);
  observer.observe(node);
  observer.observe(scroller);
  scroller.addEventListener('scroll', read, { passive: true });
  return {
    update(next: GridWatch) {
      const woke = next.active && !watch.active;
      watch = next;
      if (woke) soon();
    },
    destroy() {
      observer.disconnect();
      scroller.removeEventListener('scroll', read);
      cancelAnimationFrame(frame);
    },
  };
}

/** Calls `run` once the next frame has been produced; returns what cancels it. */
export function afterNextFrame(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => (timer = setTimeout(run, 0)));
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
