import type { TimedLine } from '../lyrics';

/**
 * Most segments one drawn line holds. Real lines have a few dozen; a hostile file may put 20,000 word times on
 * one line, whose parts, rows and fill layers would hold the window for seconds if drawn at once. Rows of 200
 * parts still held the real window's frames for 0.25–0.6 s on software rendering, rows of 48 for about 0.1 s.
 */
export const MAX_LINE_PARTS = 48;

const split = new WeakMap<readonly TimedLine[], readonly TimedLine[]>();
const rowsOfSplitLines = new WeakSet<TimedLine>();

/** Whether a drawn line is one of the rows a long line was split into. */
export function isSplitRow(line: TimedLine): boolean {
  return rowsOfSplitLines.has(line);
}

/** A line of more than MAX_LINE_PARTS segments as consecutive lines of at most that many, sung in turn. */
function rowsOf(line: TimedLine): TimedLine[] {
  const count = Math.ceil(line.segs.length / MAX_LINE_PARTS);
  const size = Math.ceil(line.segs.length / count);
  const rows: TimedLine[] = [];
  let start = line.start;
  for (let k = 0; k < count; k++) {
    const segs = line.segs.slice(k * size, (k + 1) * size);
    const next = line.segs[(k + 1) * size];
    // Word times out of order must not put a row before the one it follows.
    if (k > 0) start = Math.min(line.end, Math.max(start, segs[0].a));
    const end = next ? Math.min(line.end, Math.max(start, next.a)) : line.end;
    const row: TimedLine = { start, end, text: segs.map((s) => s.text).join('').trim(), segs };
    if (line.spans) row.spans = line.spans;
    // A translation and romanisation belong to the whole line: shown once, under its last row.
    if (!next && line.tr !== undefined) row.tr = line.tr;
    if (!next && line.ro !== undefined) row.ro = line.ro;
    rowsOfSplitLines.add(row);
    rows.push(row);
  }
  return rows;
}

/**
 * The lines as the lyric views draw them: a line of more than MAX_LINE_PARTS segments becomes consecutive lines
 * of at most that many, so a view builds and fills a bounded number of parts at a time (only the lines near the
 * current one are drawn). Lines within the bound are kept as they are, and so is the list when none is longer.
 */
export function splitLongLines(lines: readonly TimedLine[]): readonly TimedLine[] {
  if (!lines.some((line) => line.segs.length > MAX_LINE_PARTS)) return lines;
  const known = split.get(lines);
  if (known) return known;
  const out = lines.flatMap((line) => (line.segs.length > MAX_LINE_PARTS ? rowsOf(line) : [line]));
  split.set(lines, out);
  return out;
}
