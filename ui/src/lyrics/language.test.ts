import { describe, expect, it } from 'vitest';
import { detectSongLanguage } from './language';
import { SIMPLIFIED_ONLY, TRADITIONAL } from './languageTables';

describe('detectSongLanguage', () => {
  it.each([
    ['Japanese with two kana among many Han', '東京特許許可局長今日急遽休暇許可拒否の夢を見た', 'ja'],
    ['a single kana in Chinese text', '我們的愛の故事', 'zh-Hant'],
    ['kana-only with the long-vowel mark not counted', 'ラー', 'en'],
    ['two katakana', 'ラブ', 'ja'],
    ['Korean quoting two Han among twenty Hangul', '사랑해요 나의 마음은 언제나 당신 곁에 愛情', 'ko'],
    ['equal Hangul and Han', '사랑愛情', 'zh-Hant'],
    ['a simplified-only character', '们', 'zh-Hans'],
    ['Han of neither table', '山川日月', 'zh-Hant'],
    ['more traditional than simplified', '們這个', 'zh-Hant'],
    ['Thai', 'ฉันรักเธอ', 'th'],
    ['Cyrillic', 'Я тебя люблю', 'ru'],
    ['a French text with â', 'le château de mon âme', 'vi'],
    ['an upper-case Vietnamese letter', 'ĐI', 'vi'],
    ['plain English', 'you and me in the night', 'en'],
    ['el amor with ¿', '¿el amor?', 'es'],
    ['a German text whose only umlaut is upper-case Ä', 'Äpfel und Birnen', 'de'],
    ['no umlaut bonus from Ä alone', 'Äpfel', 'en'],
    ['German with ü', 'für mich', 'de'],
    ['French ç', 'ça va', 'fr'],
    ['French à before a letter', 'voilàx', 'fr'],
    ['French à alone', 'à', 'en'],
    ['Portuguese ã', 'coração', 'pt'],
    ['Indonesian', 'aku cinta kamu', 'id'],
    ['ties go to the earlier language', 'la', 'es'],
    ['Italian', 'non sono io', 'it'],
    ['words of no list', 'zzz qqq', 'en'],
    ['empty', '', 'en'],
    ['digits and punctuation', '123 !!! ...', 'en'],
    ["don't with a straight apostrophe", "don't don't", 'en'],
    ['curly apostrophes split words that then miss the list', 'tu don’t don’t', 'es'],
    ['the same words with straight apostrophes', "tu don't don't", 'en'],
    ['straight c\'est counts for French', "c'est c'est", 'fr'],
  ])('%s → %s', (_name, text, code) => {
    expect(detectSongLanguage(text)).toBe(code);
  });

  it('ships the two Chinese tables with their full sizes', () => {
    expect([...SIMPLIFIED_ONLY]).toHaveLength(881);
    expect([...TRADITIONAL]).toHaveLength(877);
    expect(new Set(SIMPLIFIED_ONLY).size).toBe(881);
  });
});
