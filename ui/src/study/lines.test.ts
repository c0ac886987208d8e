import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { DEMO_LRC } from '../player';
import { buildTimedLines, parseLrc } from '../lyrics';
import { DEMO_ANALYSIS_KEY } from './demoAnalysis';
import { analysisLines, contentKey, normalizeLine } from './lines';

const lines = (...texts: string[]) => texts.map((text) => ({ text }));
const sha = (text: string) => createHash('sha256').update(text, 'utf8').digest('hex');

describe('normalizeLine and analysisLines', () => {
  it.each([
    ['  a \u3000 b\t\tc  ', 'a b c'],
    ['e\u0301', '\u00e9'],
    ['\u00a0\u2028', ''],
  ])('normalizes %j to %j', (text, expected) => {
    expect(normalizeLine(text)).toBe(expected);
  });

  it('drops empties and repeats (also ones that differ only by blanks), keeping the first order', () => {
    expect(analysisLines(lines('b  a', ' ', 'c', ' b a ', 'c', 'd'))).toEqual(['b a', 'c', 'd']);
  });

  it('sends the first 150 of 180 distinct lines', () => {
    const texts = Array.from({ length: 180 }, (_, i) => `line ${i}`);
    const sent = analysisLines(lines(...texts));
    expect(sent).toHaveLength(150);
    expect(sent.at(-1)).toBe('line 149');
  });

  it('leaves out a line of 201 UTF-16 units without counting it, and keeps one of 200', () => {
    const long = 'x'.repeat(201);
    const fits = '夢'.repeat(200);
    const texts = [long, fits, ...Array.from({ length: 150 }, (_, i) => `l${i}`)];
    const sent = analysisLines(lines(...texts));
    expect(sent).toHaveLength(150);
    expect(sent[0]).toBe(fits);
    expect(sent).not.toContain(long);
    // An astral character counts two units.
    expect(analysisLines(lines('𠮷'.repeat(101)))).toEqual([]);
  });
});

describe('contentKey', () => {
  it('gives the demo song with "ja" and "zh-TW" its built-in key', async () => {
    const demo = analysisLines(buildTimedLines(parseLrc(DEMO_LRC).lines));
    expect(demo).toHaveLength(8);
    expect(await contentKey('ja', 'zh-TW', demo)).toBe('29ab30e15acc0cb67125b7e33b091b46cfa60d3b03c611ff55f9118bc05f329c');
    expect(DEMO_ANALYSIS_KEY).toBe(await contentKey('ja', 'zh-TW', demo));
    expect(await contentKey('ja', 'en', demo)).not.toBe(DEMO_ANALYSIS_KEY);
  });

  it('hashes the compact JSON with only the quotation mark, backslash and control characters escaped', async () => {
    const line = 'say "hi" \\ to\u0001 夢 é';
    const expected = '{"v":1,"lang":"ja","gloss":"en","lines":["say \\"hi\\" \\\\ to\\u0001 夢 é"]}';
    expect(await contentKey('ja', 'en', [line])).toBe(sha(expected));
    expect(await contentKey('ja', 'en', [line])).toMatch(/^[0-9a-f]{64}$/);
  });
});
