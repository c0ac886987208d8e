/** A piece of line text with its share of singing time. */
export interface TextUnit {
  text: string;
  weight: number;
}

const CJK = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}\u30FC]/u;
const HAN = /\p{Script=Han}/u;
const WORD_CHAR = /[\p{L}\p{N}'\u2019]/u;
const SMALL_KANA = new Set('ぁぃぅぇぉゃゅょゎっァィゥェォャュョヮッ');
const NOT_LATIN = /[^a-z\u00E0-\u00FF]/g;
const VOWEL_GROUP = /[aeiouy\u00E0-\u00FF]+/g;
const VOWELS = 'aeiouy';

const ASCII_WORD = /[A-Za-z0-9']/;

type CharClass = 'cjk' | 'word' | 'other';

// ASCII needs no Unicode property lookups; most lyric text is ASCII or CJK.
function classify(ch: string): CharClass {
  if (ch.charCodeAt(0) < 0x80) return ASCII_WORD.test(ch) ? 'word' : 'other';
  if (CJK.test(ch)) return 'cjk';
  return WORD_CHAR.test(ch) ? 'word' : 'other';
}

function cjkWeight(ch: string): number {
  if (SMALL_KANA.has(ch)) return 0.5;
  return HAN.test(ch) ? 1.5 : 1;
}

/** Rough syllable count of a word; scripts without Latin letters count one per two characters. */
export function syllableEstimate(text: string): number {
  const latin = text.toLowerCase().replace(NOT_LATIN, '');
  if (latin === '') {
    let codePoints = 0;
    for (const _ of text) codePoints++;
    return Math.max(1, Math.round(codePoints / 2));
  }
  let n = latin.match(VOWEL_GROUP)?.length ?? 0;
  const silentE =
    latin.length > 2 && latin.endsWith('e') && !latin.endsWith('le') && !VOWELS.includes(latin[latin.length - 2]);
  if (silentE) n -= 1;
  return Math.max(1, n);
}

/**
 * Splits text into units: each CJK character alone, each run of word characters together,
 * other characters riding with the unit before them. The unit texts concatenate to the input.
 */
export function splitUnits(text: string): TextUnit[] {
  const units: TextUnit[] = [];
  let run = '';
  const flushRun = () => {
    if (run === '') return;
    units.push({ text: run, weight: syllableEstimate(run) });
    run = '';
  };

  for (const ch of text) {
    const kind = classify(ch);
    if (kind === 'cjk') {
      flushRun();
      units.push({ text: ch, weight: cjkWeight(ch) });
    } else if (kind === 'word') {
      run += ch;
    } else {
      flushRun();
      if (units.length === 0) units.push({ text: ch, weight: 0 });
      else units[units.length - 1].text += ch;
    }
  }
  flushRun();
  return units;
}

/** Total singing weight of a text. */
export function textWeight(text: string): number {
  let sum = 0;
  for (const unit of splitUnits(text)) sum += unit.weight;
  return sum;
}
