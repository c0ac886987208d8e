import { describe, expect, it } from 'vitest';
import { formatList, formatMonthDay, formatNumber, joinParts, localeTag, spaceLatinAndHan } from '.';

describe('locale tags', () => {
  it.each([
    ['zh-TW', 'zh-Hant-TW'],
    ['zh-CN', 'zh-Hans-CN'],
    ['en', 'en'],
    ['ko', 'ko'],
    ['fr', 'zh-Hant-TW'],
  ])('%s uses %s', (code, tag) => {
    expect(localeTag(code)).toBe(tag);
  });
});

describe('formatting', () => {
  it('groups digits in English', () => {
    expect(formatNumber(12345, 'en')).toBe('12,345');
  });

  it('joins a list with "and" in English', () => {
    expect(formatList(['Music', 'Spotify'], 'en')).toBe('Music and Spotify');
    expect(formatList(['Music', 'Spotify', 'Tidal'], 'en')).toBe('Music, Spotify, and Tidal');
  });

  it('puts blanks between Latin names and the Chinese conjunction', () => {
    expect(formatList(['Music', 'Spotify'], 'zh-TW')).toBe('Music 和 Spotify');
  });

  it.each([
    ['Music和Spotify', 'Music 和 Spotify'],
    ['第3首', '第 3 首'],
    ['Music、Spotify', 'Music、Spotify'],
    ['a 和 b', 'a 和 b'],
  ])('spaces %j as %j', (text, expected) => {
    expect(spaceLatinAndHan(text)).toBe(expected);
  });

  it.each([
    ['ja', 'ミルクパン楽団焼きたての朝'],
    ['zh-CN', 'ミルクパン楽団焼きたての朝'],
    ['es', 'ミルクパン楽団 焼きたての朝'],
    ['vi', 'ミルクパン楽団 焼きたての朝'],
  ])('joinParts in %s skips the empty part', (lang, expected) => {
    expect(joinParts(['ミルクパン楽団', '', '焼きたての朝'], lang)).toBe(expected);
  });

  it('writes month and day in the locale, and nothing for an invalid date', () => {
    const date = new Date(2024, 2, 5);
    expect(formatMonthDay(date, 'en')).toBe('3/5');
    expect(formatMonthDay(date, 'vi')).toBe('5/3');
    expect(formatMonthDay(new Date('not a date'), 'en')).toBe('');
    expect(formatMonthDay('garbage', 'ja')).toBe('');
  });
});
