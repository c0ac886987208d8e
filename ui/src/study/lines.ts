import { normaliseLineText, type TimedLine } from '../lyrics';

/** Longest line text sent for analysis, in UTF-16 units; longer lines are left out, not cut. */
export const MAX_LINE_UNITS = 200;
/** Most distinct lines sent for one song. */
export const MAX_LINES = 150;

/** The form in which line texts are sent and matched: NFC, white-space runs as one blank, trimmed. */
export function normalizeLine(text: string): string {
  return normaliseLineText(text);
}

/** The line texts of a song as sent for analysis: normalised, no empties or repeats, none too long, at most 150. */
export function analysisLines(lines: readonly Pick<TimedLine, 'text'>[]): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const line of lines) {
    const text = normalizeLine(line.text);
    if (text === '' || seen.has(text)) continue;
    seen.add(text);
    if (text.length > MAX_LINE_UNITS) continue;
    out.push(text);
    if (out.length === MAX_LINES) break;
  }
  return out;
}

/**
 * The content key of an analysis request: SHA-256 of the compact JSON {"v":1,"lang",…,"gloss",…,"lines":[…]}
 * in UTF-8, as 64 lower-case hex digits. The service keys its analyses the same way, byte for byte:
 * JSON.stringify writes non-ASCII as itself and escapes only the quotation mark, backslash and control characters.
 */
export async function contentKey(lang: string, gloss: string, lines: readonly string[]): Promise<string> {
  const text = JSON.stringify({ v: 1, lang, gloss, lines });
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}
