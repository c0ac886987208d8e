const LEADING_BLANKS = /^\p{White_Space}+/u;
const TRAILING_BLANKS = /\p{White_Space}+$/u;
const NON_BLANK = /[^\p{White_Space}]/u;

/** Trims Unicode whitespace (unlike String.trim, this includes U+0085 and leaves U+FEFF alone). */
export function trimBlanks(text: string): string {
  return text.replace(LEADING_BLANKS, '').replace(TRAILING_BLANKS, '');
}

export function trimStartBlanks(text: string): string {
  return text.replace(LEADING_BLANKS, '');
}

export function trimEndBlanks(text: string): string {
  return text.replace(TRAILING_BLANKS, '');
}

/** True when the text holds nothing but Unicode whitespace. */
export function isBlank(text: string): boolean {
  return !NON_BLANK.test(text);
}

/** Number of code points (not UTF-16 units). */
export function codePointCount(text: string): number {
  let n = 0;
  for (const _ of text) n++;
  return n;
}
