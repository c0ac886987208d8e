// Every White_Space code point is in the BMP, so testing single UTF-16 units is exact.
const BLANK_UNIT = /\p{White_Space}/u;
const NON_BLANK = /[^\p{White_Space}]/u;

function firstNonBlank(text: string): number {
  let i = 0;
  while (i < text.length && BLANK_UNIT.test(text[i])) i++;
  return i;
}

// A scan from the end, not /\s+$/: that pattern is quadratic on long inner runs of blanks.
function endOfNonBlank(text: string, from = 0): number {
  let j = text.length;
  while (j > from && BLANK_UNIT.test(text[j - 1])) j--;
  return j;
}

/** Trims Unicode whitespace (unlike String.trim, this includes U+0085 and leaves U+FEFF alone). */
export function trimBlanks(text: string): string {
  const start = firstNonBlank(text);
  return text.slice(start, endOfNonBlank(text, start));
}

export function trimStartBlanks(text: string): string {
  return text.slice(firstNonBlank(text));
}

export function trimEndBlanks(text: string): string {
  return text.slice(0, endOfNonBlank(text));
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
