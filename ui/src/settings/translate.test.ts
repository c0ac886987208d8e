import { describe, expect, it } from 'vitest';
import { fillPlaceholders, translate, translateWith, type CatalogueSet } from '.';

const fixture: CatalogueSet = {
  'zh-TW': { 'x.onlyHant': '只有繁中', 'x.everywhere': '繁中' },
  'zh-CN': { 'x.everywhere': '简中' },
  en: { 'x.onlyEnglish': 'English only', 'x.everywhere': 'English' },
  ja: { 'x.everywhere': '日本語' },
};

describe('lookup along the fallback chains', () => {
  it.each([
    ['ja', 'x.onlyEnglish', 'English only'],
    ['ja', 'x.onlyHant', '只有繁中'],
    ['ja', 'x.nowhere', 'x.nowhere'],
    ['zh-CN', 'x.onlyEnglish', 'x.onlyEnglish'],
    ['zh-CN', 'x.onlyHant', '只有繁中'],
    ['en', 'x.onlyHant', '只有繁中'],
    ['ko', 'x.onlyEnglish', 'English only'],
    ['fr', 'x.everywhere', 'English'],
    ['fr', 'x.onlyHant', '只有繁中'],
    ['zh-TW', 'x.onlyEnglish', 'x.onlyEnglish'],
    ['ja', 'x.everywhere', '日本語'],
  ])('in %s, %s reads %j', (lang, key, expected) => {
    expect(translateWith(fixture, lang, key)).toBe(expected);
  });
});

describe('placeholders', () => {
  it('fills a named placeholder', () => {
    expect(translate('en', 'stage.deniedTitle', { players: 'Spotify' })).toBe('Allow Cantora to read Spotify');
  });

  it('leaves the placeholder without values', () => {
    expect(translate('en', 'stage.deniedTitle')).toBe('Allow Cantora to read {players}');
  });

  it('leaves placeholders whose names are not among the values', () => {
    expect(translate('en', 'stage.deniedTitle', { other: 'x' })).toBe('Allow Cantora to read {players}');
    expect(fillPlaceholders('{a} and {b} and {a}', { a: 1 })).toBe('1 and {b} and 1');
  });

  it('writes numbers as text and keeps braces that are not placeholders', () => {
    expect(fillPlaceholders('{n} tokens {not a name} {}', { n: 10 })).toBe('10 tokens {not a name} {}');
  });

  it('does not treat inherited object members as values', () => {
    expect(fillPlaceholders('{toString}', {})).toBe('{toString}');
  });
});

describe('t', () => {
  it('translates in the interface language of the moment', async () => {
    const { settingsStore, t } = await import('.');
    settingsStore.getState().set({ uiLang: 'zh-TW' });
    expect(t('tray.quit')).toBe('結束 Cantora');
    settingsStore.getState().set({ uiLang: 'en' });
    expect(t('tray.lock', { keys: 'Ctrl+Alt+L' })).toBe('Lock Desktop Lyrics (Ctrl+Alt+L)');
  });
});
