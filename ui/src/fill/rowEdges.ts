/** One piece of a drawn part on one visual row, in device pixels. */
export interface Fragment {
  /** Index of the part it belongs to. */
  part: number;
  /** Index of the visual row it sits on. */
  row: number;
  x: number;
  w: number;
  /** Share of its part's width laid out before it (earlier rows or earlier pieces), 0…1. */
  from: number;
  /** Its share of its part's width, 0…1. */
  share: number;
}

/** A visual row's bands edge: nothing sung, everything sung, or sung up to a device-pixel x. */
export type RowEdge = { kind: 'none' } | { kind: 'all' } | { kind: 'at'; x: number };

/**
 * Where each visual row's sung text ends, given each part's fill (0…1): at the furthest filled point of the
 * row's pieces, on a whole device pixel; a row whose pieces are all full is all sung, one with none started
 * is unsung. A part that wraps fills its pieces in reading order.
 */
export function rowEdges(fragments: readonly Fragment[], fills: readonly number[], rows: number): RowEdge[] {
  const furthest = new Array<number | null>(rows).fill(null);
  const full = new Array<boolean>(rows).fill(true);
  const seen = new Array<boolean>(rows).fill(false);
  for (const f of fragments) {
    seen[f.row] = true;
    const fill = fills[f.part] ?? 0;
    const within = f.share > 0 ? Math.min(1, Math.max(0, (fill - f.from) / f.share)) : fill >= 1 ? 1 : 0;
    if (within < 1) full[f.row] = false;
    if (within <= 0) continue;
    const edge = Math.round(f.x + within * f.w);
    furthest[f.row] = Math.max(furthest[f.row] ?? -Infinity, edge);
  }
  return furthest.map((x, row): RowEdge => {
    if (seen[row] && full[row]) return { kind: 'all' };
    return x === null ? { kind: 'none' } : { kind: 'at', x };
  });
}
