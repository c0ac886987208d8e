import { describe, expect, it } from 'vitest';
import { translate } from '../settings';
import { SONG_LANGUAGES } from './language';
import { songLanguageName } from './languageName';

describe('songLanguageName', () => {
  it.each([
    ['ko', 'en', 'Korean'],
    ['ja', 'en', 'Japanese'],
    ['pt', 'en', 'Portuguese'],
    ['es', 'es', 'Español'],
    ['fr', 'es', 'Francés'],
    ['de', 'vi', 'Tiếng Đức'],
    ['ko', 'ja', '韓国語'],
    ['zh-Hant', 'en', 'Chinese (Traditional)'],
    ['zh-Hans', 'en', 'Chinese (Simplified)'],
  ])('%s in %s is %s', (code, uiLang, name) => {
    expect(songLanguageName(code, uiLang)).toBe(name);
  });

  it('takes the Chinese names from the catalogue of the interface language', () => {
    expect(songLanguageName('zh-Hant', 'ja')).toBe(translate('ja', 'lang.zhHant'));
    expect(songLanguageName('zh-Hans', 'zh-CN')).toBe(translate('zh-CN', 'lang.zhHans'));
  });

  it('names every song language in every interface language without throwing', () => {
    for (const ui of ['zh-TW', 'zh-CN', 'en', 'ja', 'ko', 'es', 'vi', 'xx']) {
      for (const code of SONG_LANGUAGES) expect(songLanguageName(code, ui)).not.toBe('');
    }
  });

  it('falls back to the code, first letter upper-cased, for a code the service does not know', () => {
    expect(songLanguageName('qqq', 'en')).toBe('Qqq');
  });
});
