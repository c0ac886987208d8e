import { describe, expect, it } from 'vitest';
import type { LrcLine } from './lrc';
import { parseLrc } from './lrc';
import {
  buildTimedLines,
  displayTime,
  findCurrentLine,
  partProgress,
  partShares,
  seekTarget,
  segmentProgress,
  type TimedLine,
} from './timing';
import { splitUnits, syllableEstimate, textWeight } from './units';

const line = (t: number, text: string): LrcLine => ({ t, text });
const lengthOf = (lines: LrcLine[], index = 0) => {
  const timed = buildTimedLines(lines)[index];
  return timed.end - timed.start;
};

describe('splitUnits', () => {
  it('makes CJK characters single units with kana, small kana and Han weights', () => {
    expect(splitUnits('君の名は')).toEqual([
      { text: '君', weight: 1.5 },
      { text: 'の', weight: 1 },
      { text: '名', weight: 1.5 },
      { text: 'は', weight: 1 },
    ]);
    expect(splitUnits('きょー사랑').map((u) => u.weight)).toEqual([1, 0.5, 1, 1, 1]);
  });

  it('keeps word runs together and hangs other characters on the unit before', () => {
    expect(splitUnits('Hello world')).toEqual([
      { text: 'Hello ', weight: 2 },
      { text: 'world', weight: 1 },
    ]);
    expect(splitUnits('“Oh,” 愛!')).toEqual([
      { text: '“', weight: 0 },
      { text: 'Oh,” ', weight: 1 },
      { text: '愛!', weight: 1.5 },
    ]);
  });

  it.each(['', '♪', 'Hello, world — again', '「おはよう」だけで', 'don’t 2024 ǅ 😀 a\u0301'])(
    'gives back the text unchanged: %j',
    (text) => {
      expect(splitUnits(text).map((u) => u.text).join('')).toBe(text);
    },
  );
});

describe('syllableEstimate', () => {
  it.each([
    ['love', 1],
    ['time', 1],
    ['little', 2],
    ['free', 1],
    ['the', 1],
    ["don't", 1],
    ['don’t', 1],
    ['привет', 3],
    ['приве', 3],
    ['2024', 2],
    ['beautiful', 3],
    ['café', 2],
    ['a', 1],
  ])('%s → %d', (word, n) => {
    expect(syllableEstimate(word)).toBe(n);
  });

  it('counts a curly-apostrophe contraction as one run', () => {
    expect(splitUnits('don’t')).toEqual([{ text: 'don’t', weight: 1 }]);
    expect(textWeight('Hello world')).toBe(3);
  });
});

describe('buildTimedLines', () => {
  it.each<[string, LrcLine[], number]>([
    ['君の名は with room', [line(0, '君の名は'), line(2.45, 'x')], 2.4],
    ['Hello world with room', [line(0, 'Hello world'), line(10, 'x')], 1.56],
    ['Hello world, next line 1 s later', [line(0, 'Hello world'), line(1, 'x')], 0.95],
    ['Hello world, next line 0.2 s later', [line(0, 'Hello world'), line(0.2, 'x')], 0.3],
    ['a lone note sign', [line(0, '♪'), line(10, 'x')], 0.72],
    ['only punctuation', [line(0, '...!'), line(10, 'x')], 0.72],
    ['a line 5 ms later is not the limit', [line(0, 'Hello world'), line(0.005, 'y'), line(1, 'x')], 0.95],
    ['the last line', [line(0, 'la '.repeat(30))], 8],
    ['a blank line limits the line before', [line(0, 'Hello world'), line(1, ''), line(5, 'x')], 0.95],
  ])('%s', (_name, lines, length) => {
    expect(lengthOf(lines)).toBeCloseTo(length, 9);
  });

  it('skips blank lines and shares an estimated line out by weight', () => {
    const timed = buildTimedLines([line(1, 'Hello world'), line(5, '  '), line(9, '君')]);
    expect(timed.map((l) => l.text)).toEqual(['Hello world', '君']);
    const [hello] = timed;
    expect(hello.segs.map((s) => s.text).join('')).toBe('Hello world');
    expect(hello.segs[0].a).toBe(1);
    expect(hello.segs[0].b).toBeCloseTo(1 + (2 / 3) * 1.56, 9);
    expect(hello.segs[1].b).toBeCloseTo(2.56, 9);
    expect(hello.end).toBeCloseTo(2.56, 9);
  });

  it('uses word times, wordsEnd and the limit for word-timed lines', () => {
    const [timed] = buildTimedLines(parseLrc('[00:01.00]<00:01.00>Hel<00:01.50>lo <00:02.00>world<00:03.00>').lines);
    expect(timed.segs).toEqual([
      { text: 'Hel', a: 1, b: 1.5 },
      { text: 'lo ', a: 1.5, b: 2 },
      { text: 'world', a: 2, b: 3 },
    ]);
    expect(timed.end).toBe(3);
  });

  it('estimates a final word without wordsEnd, never past the limit', () => {
    const roomy = buildTimedLines(parseLrc('[00:01.00]<00:01.00>a <00:02.00>beautiful\n[00:10.00]x').lines)[0];
    expect(roomy.end).toBeCloseTo(2 + 3 * 0.42, 9);
    const short = buildTimedLines(parseLrc('[00:01.00]<00:01.00>a <00:02.00>go\n[00:02.20]x').lines)[0];
    expect(short.end).toBeCloseTo(2.15, 9);
    const tiny = buildTimedLines(parseLrc('[00:01.00]<00:02.00>I\n[00:10.00]x').lines)[0];
    expect(tiny.end).toBeCloseTo(2.42, 9);
  });

  it('gives zero-length segments to word tags out of order', () => {
    const [timed] = buildTimedLines(parseLrc('[00:01.00]<00:03.00>late <00:02.00>early<00:04.00>').lines);
    expect(timed.segs[0]).toMatchObject({ a: 3, b: 3 });
    expect(timed.segs.every((s) => s.b >= s.a)).toBe(true);
  });
});

describe('findCurrentLine and segmentProgress', () => {
  const lines = buildTimedLines([line(1, 'one'), line(3, 'two'), line(3, 'three'), line(6, 'four')]);

  it.each([
    [0.8, -1],
    [0.9, 0],
    [2.84, 0],
    [2.86, 2],
    [5.9, 3],
    [100, 3],
  ])('at %d s the current index is %d', (time, index) => {
    expect(findCurrentLine(lines, time)).toBe(index);
  });

  it('never makes the first of two lines with the same start current', () => {
    for (let t = 0; t < 8; t += 0.01) expect(findCurrentLine(lines, t)).not.toBe(1);
  });

  it('answers -1 for no lines', () => {
    expect(findCurrentLine([], 5)).toBe(-1);
  });

  it('leaves every segment unfilled 0.2 s before the first line and fills 0 at 0.1 s before', () => {
    expect(findCurrentLine(lines, 0.8)).toBe(-1);
    expect(findCurrentLine(lines, 0.9)).toBe(0);
    expect(lines[0].segs.map((s) => segmentProgress(s, 0.9))).toEqual([0]);
  });

  it.each([
    [0.5, 0],
    [1, 0],
    [1.5, 0.5],
    [2, 1],
    [3, 1],
  ])('segment 1..2 at %d → %d', (time, fill) => {
    expect(segmentProgress({ text: 'x', a: 1, b: 2 }, time)).toBe(fill);
  });

  it('fills a zero-length segment at once just after its time', () => {
    expect(segmentProgress({ text: 'x', a: 1, b: 1 }, 1)).toBe(0);
    expect(segmentProgress({ text: 'x', a: 1, b: 1 }, 1.001)).toBe(1);
  });
});

describe('split segment parts', () => {
  it('fills the base and ruby parts of a token one after another', () => {
    const base = partShares('目覚まし', '', '目覚');
    const rest = partShares('目覚まし', '目覚', 'まし');
    expect(base).toEqual({ ps: 0, pl: 0.5 });
    expect(rest).toEqual({ ps: 0.5, pl: 0.5 });
    expect(partProgress(0.25, base.ps, base.pl)).toBe(0.5);
    expect(partProgress(0.25, rest.ps, rest.pl)).toBe(0);
    expect(partProgress(0.75, rest.ps, rest.pl)).toBe(0.5);
    expect(partProgress(1, rest.ps, rest.pl)).toBe(1);
  });

  it('counts code points, not UTF-16 units', () => {
    expect(partShares('𠮷野', '𠮷', '野')).toEqual({ ps: 0.5, pl: 0.5 });
  });
});

describe('time base', () => {
  const tenSeconds: TimedLine[] = [{ start: 10, end: 11, text: 'x', segs: [] }];

  it('runs lyrics earlier with a positive offset and seeks before the line', () => {
    expect(findCurrentLine(tenSeconds, displayTime(9.34, 0.5))).toBe(-1);
    expect(findCurrentLine(tenSeconds, displayTime(9.35, 0.5))).toBe(0);
    expect(seekTarget(10, 0.5)).toBeCloseTo(9.2, 9);
  });

  it('never seeks below zero', () => {
    expect(seekTarget(0.2, 0)).toBe(0);
  });
});
