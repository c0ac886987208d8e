import { describe, expect, it } from 'vitest';
import type { AnalysisDocument } from './analysis';
import { shownLyrics, type ShownLyricsInputs } from './shown';
import type { TimedLine } from './timing';

const timed: TimedLine[] = [{ start: 1, end: 2, text: 'a', segs: [{ text: 'a', a: 1, b: 2 }] }];
const analysis: AnalysisDocument = {
  v: 1,
  lang: 'ja',
  gloss: 'en',
  lines: [{ text: 'a', tokens: [{ s: 0, e: 1, t: 'a', k: 'w' }], spans: [], tr: 'A', ro: 'a' }],
};
const inputs = (over: Partial<ShownLyricsInputs> = {}): ShownLyricsInputs => ({
  song: 'k',
  lyrics: { song: 'k', status: 'ready', timed, lang: 'ja' },
  analysis: null,
  analysisOn: true,
  offsets: { k: 0.25 },
  ...over,
});

describe('shownLyrics', () => {
  it('carries the ready lines, the language and the song offset', () => {
    expect(shownLyrics(inputs())).toEqual({ song: 'k', lines: timed, lang: 'ja', offset: 0.25 });
  });

  it.each<[string, Partial<ShownLyricsInputs>]>([
    ['no track', { song: null }],
    ['lines of another song', { song: 'other' }],
    ['a load in progress', { lyrics: { song: 'k', status: 'loading', timed: null, lang: 'ja' } }],
    ['an error', { lyrics: { song: 'k', status: 'error', timed, lang: 'ja' } }],
  ])('has no lines with %s', (_name, over) => {
    expect(shownLyrics(inputs(over)).lines).toBeNull();
  });

  it('reads a missing offset as 0', () => {
    expect(shownLyrics(inputs({ offsets: {} })).offset).toBe(0);
    expect(shownLyrics(inputs({ song: null })).offset).toBe(0);
  });

  it('merges a ready analysis while it is switched on, once per pair', () => {
    const first = shownLyrics(inputs({ analysis }));
    expect(first.lines?.[0]).toMatchObject({ tr: 'A', segs: [{ ti: 0 }] });
    expect(shownLyrics(inputs({ analysis })).lines).toBe(first.lines);
    expect(shownLyrics(inputs({ analysis, analysisOn: false })).lines).toBe(timed);
  });
});
