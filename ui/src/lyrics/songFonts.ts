/** Lyric font families by song-language code. */
const JA = '"Zen Kaku Gothic New", "Hiragino Sans", "Yu Gothic", "Noto Sans JP", sans-serif';
const ZH_HANT = '"PingFang TC", "Noto Sans TC", "Microsoft JhengHei", sans-serif';
const ZH_HANS = '"PingFang SC", "Noto Sans SC", "Microsoft YaHei", sans-serif';
const KO = '"Apple SD Gothic Neo", "Malgun Gothic", "Noto Sans KR", sans-serif';
const TH = '"Thonburi", "Leelawadee UI", "Noto Sans Thai", sans-serif';
const LATIN = '"Geist Variable", system-ui, sans-serif';
const SYSTEM = 'system-ui, "Segoe UI", sans-serif';

const FONTS: Record<string, string> = {
  ja: JA,
  'zh-Hant': ZH_HANT,
  'zh-Hans': ZH_HANS,
  ko: KO,
  th: TH,
  en: LATIN,
  es: LATIN,
  fr: LATIN,
  de: LATIN,
  it: LATIN,
  pt: LATIN,
  id: LATIN,
  vi: SYSTEM,
  ru: SYSTEM,
};

export function songFontFamily(lang: string): string {
  return FONTS[lang] ?? LATIN;
}
