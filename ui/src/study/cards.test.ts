import { describe, expect, it } from 'vitest';
import { buildTimedLines, mergeAnalysis, parseLrc } from '../lyrics';
import { DEMO_LRC } from '../player';
import { cardChoices, defaultDeckTitle } from './cards';
import { DEMO_ANALYSIS } from './demoAnalysis';

const shown = mergeAnalysis(buildTimedLines(parseLrc(DEMO_LRC).lines), DEMO_ANALYSIS);
const first = shown[0];
const tokenAt = (line: typeof first, ti: number) => line.segs[ti].tok!;
const spansOf = (line: typeof first, ti: number) => (line.spans ?? []).filter((s) => s.a <= ti && ti <= s.b);

describe('cardChoices', () => {
  it('offers a particle with a meaning only its grammar point', () => {
    // も (index 3) is in the grammar span 〜て（も） over 鳴って..も.
    expect(cardChoices(tokenAt(first, 3), spansOf(first, 3), first)).toEqual([
      { kind: 'grammar', front: '〜て（も）', meaning: '讓步或假定', note: '動詞的て形＋も，表示「即使…也…」', hl: [5, 9] },
    ]);
  });

  it('saves an inflected word under its base form and the base form’s reading', () => {
    const choices = cardChoices(tokenAt(first, 2), spansOf(first, 2), first);
    expect(choices[0]).toEqual({ kind: 'word', front: '鳴る', reading: 'なる', meaning: '發出聲響（正在）', pos: '動詞・て形', hl: [5, 8] });
    expect(choices.map((c) => c.kind)).toEqual(['word', 'grammar']);
  });

  it('saves a word in its own form and reading when it has no other base form', () => {
    expect(cardChoices(tokenAt(first, 6), [], first)).toEqual([
      { kind: 'word', front: '夢', reading: 'ゆめ', meaning: '夢境', pos: '名詞', hl: [12, 13] },
    ]);
  });

  it('offers a span only when the line’s segments at both its ends carry tokens', () => {
    const span = { k: 'f', a: 0, b: 12, label: 'too far', g: 'x' };
    expect(cardChoices({ s: 4, e: 5, t: 'が', k: 'p' }, [span], first)).toEqual([]);
    const phrase = { k: 'f', a: 0, b: 2, label: 'ok', g: 'y' };
    expect(cardChoices({ s: 4, e: 5, t: 'が', k: 'p', g: 'subject' }, [phrase], first)).toEqual([
      { kind: 'phrase', front: 'ok', meaning: 'y', hl: [0, 8] },
    ]);
  });
});

describe('defaultDeckTitle', () => {
  it.each([
    ['ja', 'en', 'Lyric Words・Japanese'],
    ['ja', 'zh-TW', '歌詞單字本・日文'],
    ['ko', 'zh-CN', '歌词单词本・韩语'],
    ['zh-Hant', 'en', 'Lyric Words・Chinese'],
    ['ja', 'fr', '歌詞單字本・japonais'],
  ])('names the default deck for %s explained in %s "%s"', (song, gloss, title) => {
    expect(defaultDeckTitle(song, gloss)).toBe(title);
  });

  it('falls back to the code when the platform cannot name the language', () => {
    expect(defaultDeckTitle('qqq', 'en')).toBe('Lyric Words・qqq');
  });
});
