import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { DEMO_ANALYSIS, DEMO_ANALYSIS_KEY } from './demoAnalysis';

describe('the demo analysis', () => {
  it('is filed under the content key of its request', () => {
    const request = JSON.stringify({ v: 1, lang: 'ja', gloss: 'zh-TW', lines: DEMO_ANALYSIS.lines.map((l) => l.text) });
    expect(createHash('sha256').update(request, 'utf8').digest('hex')).toBe(DEMO_ANALYSIS_KEY);
  });

  it('holds 9, 10, 8, 10, 5, 8, 4 and 6 tokens of the listed kinds', () => {
    expect(DEMO_ANALYSIS.lines.map((l) => l.tokens.length)).toEqual([9, 10, 8, 10, 5, 8, 4, 6]);
    const kinds: Record<string, number> = {};
    for (const token of DEMO_ANALYSIS.lines.flatMap((l) => l.tokens)) kinds[token.k] = (kinds[token.k] ?? 0) + 1;
    expect(kinds).toEqual({ w: 31, p: 19, s: 8, x: 2 });
  });

  it('has tokens whose offsets cut the line text into their surfaces, and spans inside the token list', () => {
    for (const line of DEMO_ANALYSIS.lines) {
      expect(line.tokens.map((t) => t.t).join('')).toBe(line.text);
      for (const token of line.tokens) expect(line.text.slice(token.s, token.e)).toBe(token.t);
      expect(line.spans).toHaveLength(1);
      for (const span of line.spans) {
        expect(span.a).toBeLessThanOrEqual(span.b);
        expect(span.b).toBeLessThan(line.tokens.length);
      }
    }
  });
});
