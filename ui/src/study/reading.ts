import type { AnalysisToken } from '../lyrics';

/** One part of a token's surface: plain, or with the reading drawn above it. */
export interface RubyPart {
  text: string;
  ruby?: string;
}

const HAN = /\p{Script=Han}/u;
const KANA = /[\p{Script=Hiragana}\p{Script=Katakana}\u30FC]/u;

// Katakana U+30A1..U+30F6 compare as their hiragana.
function fold(ch: string): string {
  const cp = ch.codePointAt(0)!;
  return cp >= 0x30a1 && cp <= 0x30f6 ? String.fromCodePoint(cp - 0x60) : ch;
}

function matches(textCh: string, readingCh: string): boolean {
  return KANA.test(textCh) && fold(textCh) === fold(readingCh);
}

/** Which characters of `text` the reading belongs to: the kana it shares at both ends stay plain. */
export function rubyParts(text: string, reading: string): RubyPart[] {
  if (!reading || !HAN.test(text)) return [{ text }];
  const t = Array.from(text);
  const r = Array.from(reading);
  let prefix = 0;
  while (prefix < t.length && prefix < r.length && matches(t[prefix], r[prefix])) prefix++;
  let suffix = 0;
  while (
    suffix < t.length - prefix &&
    suffix < r.length - prefix &&
    matches(t[t.length - 1 - suffix], r[r.length - 1 - suffix])
  )
    suffix++;
  const base = t.slice(prefix, t.length - suffix).join('');
  const ruby = r.slice(prefix, r.length - suffix).join('');
  if (!base || !ruby) return [{ text }];
  const parts: RubyPart[] = [];
  if (prefix > 0) parts.push({ text: t.slice(0, prefix).join('') });
  parts.push({ text: base, ruby });
  if (suffix > 0) parts.push({ text: t.slice(t.length - suffix).join('') });
  return parts;
}

/** The parts of a token by the reading rule: its own reading, else its base form's reading where that fits. */
export function tokenParts(token: Pick<AnalysisToken, 't' | 'r' | 'lm' | 'lr'>): RubyPart[] {
  const surface = token.t;
  if (token.r !== undefined) return rubyParts(surface, token.r);
  if (token.lm && token.lr && HAN.test(surface)) {
    const read = rubyParts(token.lm, token.lr).find((part) => part.ruby !== undefined);
    const at = read ? surface.indexOf(read.text) : -1;
    if (read && at >= 0) {
      const parts: RubyPart[] = [];
      if (at > 0) parts.push({ text: surface.slice(0, at) });
      parts.push({ text: read.text, ruby: read.ruby });
      const rest = surface.slice(at + read.text.length);
      if (rest) parts.push({ text: rest });
      return parts;
    }
  }
  return [{ text: surface }];
}
