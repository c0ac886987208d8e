import { describe, expect, it } from 'vitest';
import type { TimedLine, TimedSegment } from '../lyrics';
import { MAX_LINE_PARTS, splitLongLines } from './splitLongLines';

/** A word-timed line of `count` segments, one every 10 ms from `start`. */
function wordLine(count: number, start = 0, extra: Partial<TimedLine> = {}): TimedLine {
  const segs: TimedSegment[] = Array.from({ length: count }, (_, i) => ({ text: `w${i} `, a: start + i / 100, b: start + (i + 1) / 100 }));
  return { start, end: start + count / 100, text: segs.map((s) => s.text).join('').trim(), segs, ...extra };
}

describe('splitLongLines', () => {
  it('keeps a list without long lines as it is', () => {
    const lines = [wordLine(3), wordLine(MAX_LINE_PARTS, 5)];
    expect(splitLongLines(lines)).toBe(lines);
  });

  it.each([
    ['one part too many', MAX_LINE_PARTS + 1, 2],
    ['20,000 word times', 20_000, Math.ceil(20_000 / MAX_LINE_PARTS)],
  ])('draws a line of %s as consecutive lines of at most the bound, every segment once and in order', (_, count, rows) => {
    const long = wordLine(count, 1);
    const lines = [wordLine(2, 0), long, wordLine(2, 1 + count / 100 + 1)];
    const drawn = splitLongLines(lines);
    expect(drawn).toHaveLength(rows + 2);
    expect(drawn[0]).toBe(lines[0]);
    expect(drawn[drawn.length - 1]).toBe(lines[2]);
    const parts = drawn.slice(1, -1);
    expect(parts.every((row) => row.segs.length <= MAX_LINE_PARTS)).toBe(true);
    expect(parts.flatMap((row) => row.segs)).toEqual(long.segs);
    // Each sung in turn: it starts with its first word (the first with the line) and ends where the next starts.
    expect(parts[0].start).toBe(long.start);
    parts.forEach((row, k) => {
      if (k > 0) expect(row.start).toBe(row.segs[0].a);
      expect(row.end).toBe(k + 1 < parts.length ? parts[k + 1].start : long.end);
      expect(row.text).toBe(row.segs.map((s) => s.text).join('').trim());
    });
    expect(splitLongLines(lines)).toBe(drawn);
  });

  it('keeps rows in time order when word times are not, and the translation under the last row only', () => {
    const long = wordLine(MAX_LINE_PARTS * 2, 10, { tr: 'translation', ro: 'romanisation', spans: [] });
    // The second row's first word claims a time before the line.
    long.segs[MAX_LINE_PARTS] = { ...long.segs[MAX_LINE_PARTS], a: 2 };
    const [first, second] = splitLongLines([long]);
    expect(second.start).toBe(first.start);
    expect(first.end).toBe(second.start);
    expect([first.tr, first.ro, second.tr, second.ro]).toEqual([undefined, undefined, 'translation', 'romanisation']);
    expect(second.spans).toBe(long.spans);
  });
});
