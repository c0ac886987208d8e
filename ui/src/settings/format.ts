import { localeTag } from './languages';

/** A number with the locale's digit grouping and decimal sign. */
export function formatNumber(value: number, language: string): string {
  try {
    return new Intl.NumberFormat(localeTag(language)).format(value);
  } catch {
    return String(value);
  }
}

/** A file size in whole kilobytes (1,024 bytes) in the locale's unit form ("256 kB"). */
export function formatFileSize(bytes: number, language: string): string {
  const kilobytes = Math.ceil(bytes / 1024);
  try {
    return new Intl.NumberFormat(localeTag(language), { style: 'unit', unit: 'kilobyte' }).format(kilobytes);
  } catch {
    return `${kilobytes} kB`;
  }
}

const NO_BLANK_LANGS = new Set(['zh-TW', 'zh-CN', 'ja']);

/** The non-empty parts joined with nothing in Chinese and Japanese, else with one blank. */
export function joinParts(parts: readonly (string | null | undefined | false)[], language: string): string {
  const kept = parts.filter((p): p is string => typeof p === 'string' && p !== '');
  return kept.join(NO_BLANK_LANGS.has(language) ? '' : ' ');
}

const LATIN_THEN_HAN = /([A-Za-z0-9])([\u4E00-\u9FFF])/g;
const HAN_THEN_LATIN = /([\u4E00-\u9FFF])([A-Za-z0-9])/g;

/** Puts one blank between ASCII letters or digits and directly adjoining CJK ideographs. */
export function spaceLatinAndHan(text: string): string {
  return text.replace(LATIN_THEN_HAN, '$1 $2').replace(HAN_THEN_LATIN, '$1 $2');
}

/** The items as a conjunction list in the locale ("Music and Spotify", "Music 和 Spotify"). */
export function formatList(items: readonly string[], language: string): string {
  let joined: string;
  try {
    joined = new Intl.ListFormat(localeTag(language), { type: 'conjunction' }).format(items);
  } catch {
    joined = items.join(', ');
  }
  return spaceLatinAndHan(joined);
}

/** Month and day in the locale's numeric form; empty for an invalid date. */
export function formatMonthDay(date: Date | number | string, language: string): string {
  const value = date instanceof Date ? date : new Date(date);
  if (Number.isNaN(value.getTime())) return '';
  try {
    return new Intl.DateTimeFormat(localeTag(language), { month: 'numeric', day: 'numeric' }).format(value);
  } catch {
    return `${value.getMonth() + 1}/${value.getDate()}`;
  }
}
