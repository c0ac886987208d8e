import { describe, expect, it } from 'vitest';
import { rubyParts, tokenParts } from './reading';

describe('the reading rule', () => {
  it.each([
    ['目覚まし read めざまし', { t: '目覚まし', r: 'めざまし' }, [{ text: '目覚', ruby: 'めざ' }, { text: 'まし' }]],
    ['鳴って by its base form 鳴る read なる', { t: '鳴って', lm: '鳴る', lr: 'なる' }, [{ text: '鳴', ruby: 'な' }, { text: 'って' }]],
    ['何度も read なんども', { t: '何度も', r: 'なんども' }, [{ text: '何度', ruby: 'なんど' }, { text: 'も' }]],
    ['見セル read みせる (katakana folded)', { t: '見セル', r: 'みせる' }, [{ text: '見', ruby: 'み' }, { text: 'セル' }]],
    ['トースト (no Han)', { t: 'トースト' }, [{ text: 'トースト' }]],
    ['a Hangul word with a reading', { t: '사랑', r: 'salang' }, [{ text: '사랑' }]],
    ['お茶 read おちゃ (kana prefix)', { t: 'お茶', r: 'おちゃ' }, [{ text: 'お' }, { text: '茶', ruby: 'ちゃ' }]],
    ['続き with its own reading wins over the base form', { t: '続き', r: 'つづき', lm: '続く', lr: 'つづく' }, [{ text: '続', ruby: 'つづ' }, { text: 'き' }]],
    ['a base form not found in the surface', { t: '書いた', lm: '描く', lr: 'かく' }, [{ text: '書いた' }]],
    ['a reading that is all kana of the text', { t: '夢の', r: 'の' }, [{ text: '夢の' }]],
  ])('%s', (_name, token, parts) => {
    expect(tokenParts(token)).toEqual(parts);
  });

  it('never lets the suffix reach into the prefix', () => {
    expect(rubyParts('あ日あ', 'ああ')).toEqual([{ text: 'あ日あ' }]);
    expect(rubyParts('日日', '')).toEqual([{ text: '日日' }]);
  });
});
