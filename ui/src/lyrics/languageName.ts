import { getSettings, localeTag, translate } from '../settings';

const displayNames = new Map<string, Intl.DisplayNames | null>();

function namesFor(locale: string): Intl.DisplayNames | null {
  if (!displayNames.has(locale)) {
    let names: Intl.DisplayNames | null = null;
    try {
      names = typeof Intl.DisplayNames === 'function' ? new Intl.DisplayNames([locale], { type: 'language' }) : null;
    } catch {
      names = null;
    }
    displayNames.set(locale, names);
  }
  return displayNames.get(locale) ?? null;
}

/** The name of a song language in an interface language (the current one by default). */
export function songLanguageName(code: string, uiLang: string = getSettings().uiLang): string {
  if (code === 'zh-Hant') return translate(uiLang, 'lang.zhHant');
  if (code === 'zh-Hans') return translate(uiLang, 'lang.zhHans');
  const locale = localeTag(uiLang);
  const names = namesFor(locale);
  if (!names) return code;
  let name: string;
  try {
    name = names.of(code) ?? code;
  } catch {
    return code;
  }
  const first = String.fromCodePoint(name.codePointAt(0) ?? 0);
  return name === '' ? code : first.toLocaleUpperCase(locale) + name.slice(first.length);
}
