// A long card grid in blocks: the engine skips the layout and paint of a block
// off the screen as a whole, and the page builds the blocks one frame after
// another, so the first screen shows before the thousandth card is made.

/**
 * Cards a block holds: about the first screen of a large window. A block is
 * one grid of its own, so the engine tracks some hundred blocks instead of
 * thousands of cards while the list scrolls.
 */
export const CHUNK_CARDS = 24;

/** Blocks built in each frame after the first one, which builds one. */
export const CHUNKS_PER_FRAME = 8;

/** The items in blocks of `size`, in order; the last block holds what is left. */
export function inChunks<T>(items: readonly T[], size: number = CHUNK_CARDS): T[][] {
  const chunks: T[][] = [];
  for (let i = 0; i < items.length; i += size) chunks.push(items.slice(i, i + size));
  return chunks;
}

/** How a full block lays out: the grid's columns, one row's height and the gap between rows, in px. */
export interface ChunkRuler {
  columns: number;
  row: number;
  gap: number;
}

/** The height of a block of `count` cards laid out as `ruler` says, or null before anything was measured. */
export function chunkHeight(count: number, ruler: ChunkRuler | null): number | null {
  if (ruler === null || count === 0) return null;
  const rows = Math.ceil(count / Math.max(1, ruler.columns));
  return rows * ruler.row + (rows - 1) * ruler.gap;
}

/**
 * Reads a laid-out block grid: its column and row tracks as the engine
 * resolved them, and its row gap. Null while the grid has no box (a search
 * shows the cards as one grid, and the block is then only a container of
 * them) or no card.
 */
export function measureChunk(grid: HTMLElement): ChunkRuler | null {
  if (grid.getClientRects().length === 0) return null;
  const style = getComputedStyle(grid);
  const tracks = (list: string) => list.split(' ').filter((track) => track.endsWith('px'));
  const columns = tracks(style.gridTemplateColumns).length;
  const row = parseFloat(tracks(style.gridTemplateRows)[0] ?? '');
  if (columns === 0 || !(row > 0)) return null;
  return { columns, row, gap: parseFloat(style.rowGap) || 0 };
}

/**
 * An action measuring its block whenever its size changes (a wider window, the
 * other density), handing each reading to `onmeasure`.
 */
export function measuredChunk(node: HTMLElement, onmeasure: (ruler: ChunkRuler) => void) {
  if (typeof ResizeObserver === 'undefined') return {};
  const observer = new ResizeObserver(() => {
    const ruler = measureChunk(node);
    if (ruler !== null) onmeasure(ruler);
  });
  observer.observe(node);
  return { destroy: () => observer.disconnect() };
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
