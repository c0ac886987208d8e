import type { AnalysisSpan, AnalysisToken, TimedLine } from '../lyrics';

export type CardKind = 'word' | 'phrase' | 'grammar';

/** An item a pinned tip offers to save. */
export interface CardChoice {
  kind: CardKind;
  front: string;
  reading?: string;
  meaning: string;
  pos?: string;
  note?: string;
  /** Start and end offset, in the line's text, of the stretch the card is about. */
  hl: [number, number];
}

/** A deck id, "" for the service's default lyric deck, or "__new" for a deck to be created. */
export type DeckSelection = string;
export const NEW_DECK = '__new';

/** The key a saved card is remembered under. */
export function cardKey(songKey: string, choice: Pick<CardChoice, 'kind' | 'front'>, selection: DeckSelection): string {
  return [songKey, choice.kind, choice.front, selection].join('|');
}

/** What a tip can save: the word (when it has a meaning), then each of its spans whose ends both carry tokens. */
export function cardChoices(tok: AnalysisToken, spans: readonly AnalysisSpan[], line: TimedLine): CardChoice[] {
  const choices: CardChoice[] = [];
  if (tok.k === 'w' && tok.g) {
    const inflected = tok.lm !== undefined && tok.lm !== tok.t;
    const word: CardChoice = { kind: 'word', front: inflected ? tok.lm! : tok.t, meaning: tok.g, hl: [tok.s, tok.e] };
    const reading = inflected ? tok.lr : tok.r;
    if (reading !== undefined) word.reading = reading;
    if (tok.pos !== undefined) word.pos = tok.pos;
    choices.push(word);
  }
  for (const span of spans) {
    const first = line.segs[span.a]?.tok;
    const last = line.segs[span.b]?.tok;
    if (!first || !last) continue;
    const choice: CardChoice = {
      kind: span.k === 'g' ? 'grammar' : 'phrase',
      front: span.label,
      meaning: span.g,
      hl: [first.s, last.e],
    };
    if (span.n !== undefined) choice.note = span.n;
    choices.push(choice);
  }
  return choices;
}

const DEFAULT_DECK_NAMES: Record<string, string> = {
  'zh-TW': '歌詞單字本',
  'zh-CN': '歌词单词本',
  en: 'Lyric Words',
  ja: '歌詞単語帳',
  ko: '가사 단어장',
  es: 'Palabras de canciones',
  vi: 'Từ vựng lời bài hát',
};

const DISPLAY_LOCALES: Record<string, string> = { 'zh-TW': 'zh-Hant-TW', 'zh-CN': 'zh-Hans-CN' };

function languageName(code: string, locale: string): string {
  try {
    const name = new Intl.DisplayNames([locale], { type: 'language', fallback: 'none' }).of(code);
    return name || code;
  } catch {
    return code;
  }
}

/** The name the default deck option shows: the lyric-deck name in the explanation language, "・", the song language. */
export function defaultDeckTitle(songLang: string, gloss: string): string {
  const name = DEFAULT_DECK_NAMES[gloss] ?? DEFAULT_DECK_NAMES['zh-TW'];
  const code = songLang === 'zh-Hant' ? 'zh' : songLang;
  return `${name}・${languageName(code, DISPLAY_LOCALES[gloss] ?? gloss)}`;
}
