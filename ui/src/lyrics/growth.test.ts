import { describe, expect, it } from 'vitest';
import { parseLrc, type LrcLine } from './lrc';
import { buildTimedLines } from './timing';

/** The lines behind a proxy that counts every read of a line, so growth is checked without a clock. */
function countingReads(lines: LrcLine[]): { lines: LrcLine[]; reads: () => number } {
  let reads = 0;
  const proxy = new Proxy(lines, {
    get(target, key, receiver) {
      if (typeof key === 'string' && /^\d+$/.test(key)) reads++;
      return Reflect.get(target, key, receiver);
    },
  });
  return { lines: proxy, reads: () => reads };
}

describe('parsing and timing grow linearly with the input', () => {
  it.each([
    ['distinct times', (i: number) => ({ t: i * 0.5, text: `line ${i}` })],
    ['every line at the same time', () => ({ t: 1, text: 'la' })],
    ['long runs of blank lines at one time', (i: number) => ({ t: Math.floor(i / 1000), text: i % 1000 ? '' : 'la' })],
  ])('buildTimedLines reads each line a bounded number of times: %s', (_name, make) => {
    const n = 4000;
    const { lines, reads } = countingReads(Array.from({ length: n }, (_, i) => make(i)));
    buildTimedLines(lines);
    expect(reads()).toBeLessThanOrEqual(8 * n);
  });

  it('keeps the expanded text of repeated line tags within a bound of the file size', () => {
    const text = `${'[00:01.00]'.repeat(20000)}${'la '.repeat(20000)}`;
    const doc = parseLrc(text);
    const expanded = doc.lines.reduce((sum, line) => sum + line.text.length + (line.words?.length ?? 0), 0);
    expect(expanded).toBeLessThanOrEqual(2 * text.length + 16384);
    expect(doc.lines.length).toBeGreaterThan(0);
  });

  it('keeps word stamps of repeated line tags within a bound of the file size', () => {
    const text = `${'[00:01.00]'.repeat(5000)}${'<00:01.00>la '.repeat(5000)}`;
    const doc = parseLrc(text);
    const words = doc.lines.reduce((sum, line) => sum + (line.words?.length ?? 0), 0);
    expect(words).toBeLessThanOrEqual(2 * text.length + 16384);
  });

  it('still expands the repeated tags of an ordinary chorus in full', () => {
    const chorus = '[00:10.00][01:10.00][02:10.00][03:10.00]<00:10.00>sing <00:10.50>it <00:11.00>again';
    const doc = parseLrc(`${chorus}\n[00:05.00]intro`);
    expect(doc.lines.map((l) => l.t)).toEqual([5, 10, 70, 130, 190]);
    expect(doc.lines[4].words?.map((w) => w.t)).toEqual([190, 190.5, 191]);
  });
});
