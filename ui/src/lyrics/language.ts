import { SIMPLIFIED_ONLY, STOP_WORDS, TRADITIONAL, VIETNAMESE_LETTERS, type LatinLanguage } from './languageTables';

/** Song languages, in the order the language panel lists them. */
export const SONG_LANGUAGES = [
  'ja', 'ko', 'zh-Hant', 'zh-Hans', 'en', 'es', 'fr', 'de', 'it', 'pt', 'ru', 'th', 'vi', 'id',
] as const;

export type SongLanguage = (typeof SONG_LANGUAGES)[number];

export function isSongLanguage(value: unknown): value is SongLanguage {
  return typeof value === 'string' && (SONG_LANGUAGES as readonly string[]).includes(value);
}

const KANA = /[\p{Script=Hiragana}\p{Script=Katakana}]/u;
const HAN = /\p{Script=Han}/u;
const HANGUL = /\p{Script=Hangul}/u;
const THAI = /\p{Script=Thai}/u;
const CYRILLIC = /\p{Script=Cyrillic}/u;
const WORD = /[\p{L}']+/gu;
const FRENCH_GRAVE = /[àèù][A-Za-z0-9_]/;

const simplifiedOnly = new Set(SIMPLIFIED_ONLY);
const traditional = new Set(TRADITIONAL);
const vietnamese = new Set([...VIETNAMESE_LETTERS, ...VIETNAMESE_LETTERS.toUpperCase()]);
const stopWords = STOP_WORDS.map(([code, words]) => [code, new Set(words)] as const);

interface ScriptCounts {
  kana: number;
  han: number;
  simplified: number;
  traditional: number;
  hangul: number;
  thai: number;
  cyrillic: number;
}

function countScripts(text: string): ScriptCounts {
  const c: ScriptCounts = { kana: 0, han: 0, simplified: 0, traditional: 0, hangul: 0, thai: 0, cyrillic: 0 };
  for (const ch of text) {
    if (ch.charCodeAt(0) < 0x0400) continue; // Latin and punctuation: nothing to count
    if (KANA.test(ch)) c.kana++;
    else if (HAN.test(ch)) {
      c.han++;
      if (simplifiedOnly.has(ch)) c.simplified++;
      if (traditional.has(ch)) c.traditional++;
    } else if (HANGUL.test(ch)) c.hangul++;
    else if (THAI.test(ch)) c.thai++;
    else if (CYRILLIC.test(ch)) c.cyrillic++;
  }
  return c;
}

function hasVietnameseLetter(text: string): boolean {
  for (const ch of text) if (vietnamese.has(ch)) return true;
  return false;
}

function latinLanguage(text: string): SongLanguage {
  if (hasVietnameseLetter(text)) return 'vi';

  const scores = new Map<LatinLanguage, number>(stopWords.map(([code]) => [code, 0]));
  for (const word of text.toLowerCase().match(WORD) ?? []) {
    for (const [code, words] of stopWords) if (words.has(word)) scores.set(code, scores.get(code)! + 1);
  }
  if (/[ñ¿¡]/.test(text)) scores.set('es', scores.get('es')! + 3);
  if (/[çœ]/.test(text) || FRENCH_GRAVE.test(text)) scores.set('fr', scores.get('fr')! + 2);
  if (/[äöüß]/.test(text)) scores.set('de', scores.get('de')! + 3);
  if (/[ãõ]/.test(text)) scores.set('pt', scores.get('pt')! + 3);

  let best: LatinLanguage = 'en';
  let bestScore = 0;
  for (const [code, score] of scores) {
    if (score > bestScore) {
      best = code;
      bestScore = score;
    }
  }
  return best;
}

/** Guesses the song language from lyric text: scripts first, then Chinese forms, then Latin stop words. */
export function detectSongLanguage(text: string): SongLanguage {
  const c = countScripts(text);
  if (c.kana >= 2) return 'ja';
  if (c.hangul > c.han && c.hangul > 0) return 'ko';
  if (c.han > 0) return c.simplified > c.traditional ? 'zh-Hans' : 'zh-Hant';
  if (c.thai > 0) return 'th';
  if (c.cyrillic > 0) return 'ru';
  return latinLanguage(text);
}
