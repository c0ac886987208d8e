/** Interface-language codes, in the order the language pickers list them. */
export const UI_LANGS = ['zh-TW', 'zh-CN', 'en', 'ja', 'ko', 'es', 'vi'] as const;

/** One interface (and explanation) language code. */
export type UiLang = (typeof UI_LANGS)[number];

/** A row of the interface-language table. */
export interface InterfaceLanguage {
  code: UiLang;
  /** The language's own name, shown in pickers. */
  ownName: string;
  /** BCP-47 tag handed to Intl and to the document's lang attribute. */
  localeTag: string;
  /** Languages tried, in order, when a text is missing. */
  fallbacks: readonly UiLang[];
}

/** The seven interface languages with their own names, locale tags and fallback chains. */
export const INTERFACE_LANGUAGES: readonly InterfaceLanguage[] = [
  { code: 'zh-TW', ownName: '繁體中文', localeTag: 'zh-Hant-TW', fallbacks: [] },
  { code: 'zh-CN', ownName: '简体中文', localeTag: 'zh-Hans-CN', fallbacks: ['zh-TW'] },
  { code: 'en', ownName: 'English', localeTag: 'en', fallbacks: ['zh-TW'] },
  { code: 'ja', ownName: '日本語', localeTag: 'ja', fallbacks: ['en', 'zh-TW'] },
  { code: 'ko', ownName: '한국어', localeTag: 'ko', fallbacks: ['en', 'zh-TW'] },
  { code: 'es', ownName: 'Español', localeTag: 'es', fallbacks: ['en', 'zh-TW'] },
  { code: 'vi', ownName: 'Tiếng Việt', localeTag: 'vi', fallbacks: ['en', 'zh-TW'] },
];

const BY_CODE = new Map<string, InterfaceLanguage>(INTERFACE_LANGUAGES.map((l) => [l.code, l]));

// Codes outside the table (for example a stale stored value) read like a foreign interface.
const UNKNOWN_FALLBACKS: readonly UiLang[] = ['en', 'zh-TW'];
const UNKNOWN_LOCALE_TAG = 'zh-Hant-TW';

/** True when the value is one of the seven interface-language codes. */
export function isUiLang(value: unknown): value is UiLang {
  return typeof value === 'string' && BY_CODE.has(value);
}

/** The locale tag of an interface language; "zh-Hant-TW" for a code outside the table. */
export function localeTag(language: string): string {
  return BY_CODE.get(language)?.localeTag ?? UNKNOWN_LOCALE_TAG;
}

/** The fallback chain of an interface language; "en", "zh-TW" for a code outside the table. */
export function fallbackChain(language: string): readonly UiLang[] {
  return BY_CODE.get(language)?.fallbacks ?? UNKNOWN_FALLBACKS;
}

/** The own name of an interface language (the code itself when unknown). */
export function languageOwnName(language: string): string {
  return BY_CODE.get(language)?.ownName ?? language;
}

/**
 * Maps a system language tag to an interface language: Chinese by script or region,
 * else the first supported language the tag starts with, else the given fallback.
 */
export function languageFromSystem(tag: string, fallback: UiLang): UiLang {
  const lower = tag.toLowerCase();
  if (lower.startsWith('zh')) {
    return ['cn', 'sg', 'hans'].some((mark) => lower.includes(mark)) ? 'zh-CN' : 'zh-TW';
  }
  const match = (['en', 'ja', 'ko', 'es', 'vi'] as const).find((code) => lower.startsWith(code));
  return match ?? fallback;
}

/** The web view's preferred language tag, "zh-TW" when it has none. */
export function systemLanguageTag(): string {
  if (typeof navigator === 'undefined') return 'zh-TW';
  return navigator.languages?.[0] || navigator.language || 'zh-TW';
}
