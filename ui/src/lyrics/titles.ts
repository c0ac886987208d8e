import { trimBlanks } from './text';

const TITLE_MARKERS = [
  'feat', 'ft', 'with', 'remaster', 'live', 'version', 'ver.', 'mix', 'edit', 'mono', 'stereo', 'instrumental', 'bonus',
];
const SUFFIX_MARKERS = ['remaster', 'live', 'version', 'mix', 'edit', 'mono', 'stereo'];

const BRACKETED = /\p{White_Space}*[([（【][^)\]）】]*[)\]）】]/gu;
const SPACED_HYPHEN = /\p{White_Space}+-\p{White_Space}+/u;
const ARTIST_SEPARATOR =
  /\p{White_Space}*[,&、;/]\p{White_Space}*|\p{White_Space}+(?:feat|ft)\.?\p{White_Space}+|\p{White_Space}+x\p{White_Space}+/iu;
const WHITESPACE_OR_PUNCTUATION = /[\p{White_Space}\p{P}]/gu;

function mentionsAny(text: string, markers: readonly string[]): boolean {
  const lower = text.toLowerCase();
  return markers.some((m) => lower.includes(m));
}

/** Strips version decorations ("(feat. …)", "[Remastered]", " - Live") that LRCLIB titles usually lack. */
export function cleanTitle(title: string): string {
  const unbracketed = title.replace(BRACKETED, (part) => (mentionsAny(part, TITLE_MARKERS) ? '' : part));
  const hyphen = SPACED_HYPHEN.exec(unbracketed);
  const cut =
    hyphen && mentionsAny(unbracketed.slice(hyphen.index + hyphen[0].length), SUFFIX_MARKERS)
      ? unbracketed.slice(0, hyphen.index)
      : unbracketed;
  return trimBlanks(cut);
}

/** The first artist of a credit such as "A feat. B" or "A, B & C". */
export function primaryArtist(artist: string): string {
  const separator = ARTIST_SEPARATOR.exec(artist);
  const head = separator ? trimBlanks(artist.slice(0, separator.index)) : '';
  return head === '' ? trimBlanks(artist) : head;
}

/** A comparison form of a title: lower case, NFKC, no blanks or punctuation of any script. */
export function normaliseTitle(text: string): string {
  return text.toLowerCase().normalize('NFKC').replace(WHITESPACE_OR_PUNCTUATION, '');
}
