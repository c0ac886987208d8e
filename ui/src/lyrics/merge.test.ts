import { describe, expect, it } from 'vitest';
import type { AnalysisDocument, AnalysisLine, AnalysisToken } from './analysis';
import { mergeAnalysis, tokenWeight } from './merge';
import type { TimedLine } from './timing';

const tok = (t: string, k: string, r?: string): AnalysisToken => ({ s: 0, e: t.length, t, k, ...(r ? { r } : {}) });
const doc = (...lines: AnalysisLine[]): AnalysisDocument => ({ v: 1, lang: 'ja', gloss: 'zh-TW', lines });
const analysed = (text: string, tokens: AnalysisToken[]): AnalysisLine => ({
  text,
  tokens,
  spans: [{ k: 'g', a: 0, b: 0, label: 'L', g: 'G' }],
  tr: 'translation',
  ro: 'romaji',
});
const timed = (text: string, start = 10, end = 14): TimedLine => ({
  start,
  end,
  text,
  segs: [{ text, a: start, b: end }],
});

describe('tokenWeight', () => {
  it.each<[AnalysisToken, number]>([
    [tok(' ', 's'), 0],
    [tok('。', 'x'), 0.2],
    [tok('夢', 'w', 'ゆめ'), 2],
    [tok('夢', 'w'), 1.5],
    [tok('が', 'p'), 1],
    [tok('っ', 'p'), 0.5],
    [tok('!', 'w'), 0.5],
    [tok('も', '?'), 1],
  ])('%j weighs %d', (token, weight) => {
    expect(tokenWeight(token)).toBe(weight);
  });
});

describe('mergeAnalysis', () => {
  it('re-times a matched line along its tokens and copies the rows', () => {
    const tokens = [tok('夢', 'w', 'ゆめ'), tok(' ', 's'), tok('が', 'p'), tok('。', 'x')];
    const [line] = mergeAnalysis([timed('夢 が。')], doc(analysed('夢 が。', tokens)));
    // weights 2, 0, 1, 0.2 over 4 s
    const total = 3.2;
    expect(line.segs).toEqual([
      { text: '夢', a: 10, b: 10 + (2 / total) * 4, tok: tokens[0], ti: 0 },
      { text: ' ', a: 10 + (2 / total) * 4, b: 10 + (2 / total) * 4, tok: tokens[1], ti: 1 },
      { text: 'が', a: 10 + (2 / total) * 4, b: 10 + (3 / total) * 4, tok: tokens[2], ti: 2 },
      { text: '。', a: 10 + (3 / total) * 4, b: 14, tok: tokens[3], ti: 3 },
    ]);
    expect(line).toMatchObject({ start: 10, end: 14, text: '夢 が。', tr: 'translation', ro: 'romaji' });
    expect(line.spans).toHaveLength(1);
  });

  it('matches a line that differs only by doubled blanks and NFC form', () => {
    const decomposed = 'Cafe\u0301  du   matin ';
    const [line] = mergeAnalysis([timed(decomposed)], doc(analysed('Café du matin', [tok('Café du matin', 'w')])));
    expect(line.text).toBe('Café du matin');
    expect(line.tr).toBe('translation');
  });

  it('keeps the segments of a line whose analysis has no tokens, adding the rows', () => {
    const original = timed('ラララ');
    const [line] = mergeAnalysis([original], doc(analysed('ラララ', [])));
    expect(line.segs).toBe(original.segs);
    expect(line.tr).toBe('translation');
    expect(line.ro).toBe('romaji');
  });

  it('leaves unmatched lines unchanged and lets the later of two equal texts count', () => {
    const lines = [timed('a'), timed('b')];
    const later = { ...analysed('a', []), tr: 'later' };
    const merged = mergeAnalysis(lines, doc(analysed('a', []), later));
    expect(merged[0].tr).toBe('later');
    expect(merged[1]).toBe(lines[1]);
  });

  it('gives tokens that weigh nothing zero-length segments at the start', () => {
    const [line] = mergeAnalysis([timed('x')], doc(analysed('x', [tok(' ', 's')])));
    expect(line.segs[0]).toMatchObject({ a: 10, b: 10 });
  });

  it('replaces word times from the file', () => {
    const wordTimed: TimedLine = {
      start: 0,
      end: 2,
      text: 'ab',
      segs: [
        { text: 'a', a: 0, b: 1.9 },
        { text: 'b', a: 1.9, b: 2 },
      ],
    };
    const [line] = mergeAnalysis([wordTimed], doc(analysed('ab', [tok('a', 'w'), tok('b', 'w')])));
    expect(line.segs.map((s) => [s.a, s.b])).toEqual([
      [0, 1],
      [1, 2],
    ]);
  });
});
