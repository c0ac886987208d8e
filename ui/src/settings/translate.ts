import { CATALOGUES, type MessageKey } from './i18n';
import { fallbackChain } from './languages';
import { settingsStore } from './store';

/** Values for named placeholders: each is written as text in place of "{name}". */
export type MessageValues = Readonly<Record<string, string | number>>;

/** A catalogue key; any string is accepted and shows as itself when no catalogue has it. */
export type KeyLike = MessageKey | (string & {});

/** Catalogues that may lack keys, by language code (for lookups over partial data). */
export type CatalogueSet = Readonly<Record<string, Readonly<Record<string, string>> | undefined>>;

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

/** The placeholder names of a text, in order of appearance. */
export function placeholderNames(text: string): string[] {
  return [...text.matchAll(PLACEHOLDER)].map((m) => m[1]);
}

/** Fills the placeholders whose names are among the values; the others stay as they are. */
export function fillPlaceholders(text: string, values?: MessageValues): string {
  if (!values) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.hasOwn(values, name) ? String(values[name]) : whole,
  );
}

/** The raw text of a key in a language or along its fallback chain; null when none has it. */
export function lookupText(catalogues: CatalogueSet, language: string, key: string): string | null {
  for (const lang of [language, ...fallbackChain(language)]) {
    const text = catalogues[lang]?.[key];
    if (typeof text === 'string') return text;
  }
  return null;
}

/** `translate` over given catalogues: the looked-up text filled, or the key itself. */
export function translateWith(
  catalogues: CatalogueSet,
  language: string,
  key: string,
  values?: MessageValues,
): string {
  const text = lookupText(catalogues, language, key);
  return text === null ? key : fillPlaceholders(text, values);
}

/** The text of a key in a language (with fallbacks), placeholders filled from the values. */
export function translate(language: string, key: KeyLike, values?: MessageValues): string {
  return translateWith(CATALOGUES, language, key, values);
}

/** `translate` in the interface language of the moment (for notices and error messages). */
export function t(key: KeyLike, values?: MessageValues): string {
  return translate(settingsStore.getState().uiLang, key, values);
}
