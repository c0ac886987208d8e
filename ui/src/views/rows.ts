/** The lyric rows setting: an ordered list of [row, shown] pairs. */
export type RowId = 'orig' | 'tr' | 'rom';
export type RowSetting = readonly [RowId, boolean];

/** Swaps the row at `index` with its neighbour above (-1) or below (+1); out of range gives the list unchanged. */
export function moveRow<T>(rows: readonly T[], index: number, direction: -1 | 1): T[] {
  const other = index + direction;
  const next = [...rows];
  if (index < 0 || index >= rows.length || other < 0 || other >= rows.length) return next;
  [next[index], next[other]] = [next[other], next[index]];
  return next;
}

/** A new rows list with only that row's visibility changed. */
export function setRowShown(rows: readonly RowSetting[], id: RowId, shown: boolean): [RowId, boolean][] {
  return rows.map(([row, visible]) => [row, row === id ? shown : visible]);
}
