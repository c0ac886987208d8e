import { describe, expect, it } from 'vitest';
import { CATALOGUES, UI_LANGS, placeholderNames } from '..';

const english = CATALOGUES.en as Readonly<Record<string, string>>;
const englishKeys = Object.keys(english);
const KEY_SHAPE = /^[a-z]+\.[a-z][A-Za-z0-9]*$/;
const sortedNames = (text: string) => [...placeholderNames(text)].sort();

describe('the English catalogue', () => {
  it('names every key as a group, a dot and a camel-case name', () => {
    expect(englishKeys.filter((key) => !KEY_SHAPE.test(key))).toEqual([]);
  });

  it('uses typographic apostrophes, quotation marks and the ellipsis character', () => {
    const plain = englishKeys.filter((key) => /['"]|\.\.\./.test(english[key]));
    expect(plain).toEqual([]);
  });
});

describe.each(UI_LANGS.filter((lang) => lang !== 'en'))('the %s catalogue', (lang) => {
  const catalogue = CATALOGUES[lang] as Readonly<Record<string, string>>;

  it('has every English key', () => {
    expect(englishKeys.filter((key) => typeof catalogue[key] !== 'string')).toEqual([]);
  });

  it('has no key that English lacks', () => {
    expect(Object.keys(catalogue).filter((key) => !Object.hasOwn(english, key))).toEqual([]);
  });

  it('uses the same placeholders as English in every text', () => {
    const mismatched = englishKeys
      .filter((key) => typeof catalogue[key] === 'string')
      .filter((key) => sortedNames(catalogue[key]).join() !== sortedNames(english[key]).join())
      .map((key) => `${key}: ${catalogue[key]}`);
    expect(mismatched).toEqual([]);
  });

  it('has no empty text, and typographic quotation marks and ellipses only', () => {
    expect(Object.entries(catalogue).filter(([, text]) => text.trim() === '' || /['"]|\.\.\./.test(text))).toEqual([]);
  });
});
