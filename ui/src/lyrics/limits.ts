import { sharedFacts } from '../config';

/**
 * Limits on one song's lyrics, the same for imported files and library records: real synced lyrics are a few
 * kilobytes and a few hundred lines (word-timed ones rarely 50 kB), so anything far beyond is cut, never drawn.
 */

/** Most bytes of lyrics text kept (UTF-8). An import above it is refused; a library record is cut to it. */
export const MAX_LYRICS_BYTES = sharedFacts.lyricsLimits.maxBytes;
/** Most lyric lines kept, counting each time tag of a stacked line. The host refuses its own files beyond it. */
export const MAX_LYRIC_LINES = sharedFacts.lyricsLimits.maxLines;

/** A text after the limits, and whether they took anything away. */
export interface LimitedText {
  text: string;
  cut: boolean;
}

const encoder = new TextEncoder();

/** The text within MAX_LYRICS_BYTES and MAX_LYRIC_LINES, cut at the end of the last whole line that fits. */
export function limitLyricsText(text: string): LimitedText {
  let kept = text;
  let cut = false;
  // Each character is at least one byte, so only a text this long can be too large.
  if (kept.length > MAX_LYRICS_BYTES / 3) {
    const room = new Uint8Array(MAX_LYRICS_BYTES);
    const { read } = encoder.encodeInto(kept, room);
    if (read < kept.length) {
      const lineEnd = kept.lastIndexOf('\n', read - 1);
      kept = kept.slice(0, lineEnd > 0 ? lineEnd : read);
      cut = true;
    }
  }
  let lineEnd = -1;
  for (let lines = 0; lines < MAX_LYRIC_LINES; lines++) {
    lineEnd = kept.indexOf('\n', lineEnd + 1);
    if (lineEnd < 0) return { text: kept, cut };
  }
  if (lineEnd === kept.length - 1) return { text: kept, cut };
  return { text: kept.slice(0, lineEnd), cut: true };
}
