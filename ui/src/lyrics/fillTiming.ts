import { partProgress, segmentProgress, type TimedSegment } from './timing';

/** Where a drawn part sits, in device pixels: left edge and width (fractions allowed). */
export interface PartBox {
  x: number;
  w: number;
}

/**
 * A fill (0…1) moved so that its edge lands on a whole device pixel; unfilled and full stay exact, and a part
 * without a measured box keeps three decimals.
 */
export function wholePixelFill(fill: number, box: PartBox | null): number {
  if (fill <= 0) return 0;
  if (fill >= 1) return 1;
  if (!box || !(box.w >= 1)) return Math.round(fill * 1000) / 1000;
  const edge = Math.round(box.x + fill * box.w);
  return Math.min(1, Math.max(0, (edge - box.x) / box.w));
}

/** The drawn fill of a part at display time t: its share of the segment's progress, edge on a whole device pixel. */
export function partFill(seg: TimedSegment, ps: number, pl: number, box: PartBox | null, t: number): number {
  return wholePixelFill(partProgress(segmentProgress(seg, t), ps, pl), box);
}

/**
 * The display time at which a part's drawn fill next changes (its edge moves at least one device pixel), or
 * Infinity once it is full. A part without a box (not laid out, so not seen) never changes visibly.
 */
export function nextFillChange(seg: TimedSegment, ps: number, pl: number, box: PartBox | null, t: number): number {
  const start = seg.a + (seg.b - seg.a) * ps;
  const end = seg.a + (seg.b - seg.a) * Math.min(1, ps + pl);
  const fill = partProgress(segmentProgress(seg, t), ps, pl);
  if (fill >= 1 || t > end || !box || !(box.w >= 1)) return Infinity;
  const drawn = wholePixelFill(fill, box);
  if (drawn >= 1) return Infinity;
  // The edge rounds to the next pixel half a pixel past the one drawn.
  const edge = drawn <= 0 ? Math.round(box.x) : Math.round(box.x + drawn * box.w);
  const next = Math.min(1, Math.max(0, (edge + 0.5 - box.x) / box.w));
  return Math.max(t, start + (end - start) * next);
}
