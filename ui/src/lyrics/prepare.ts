import { detectSongLanguage, type SongLanguage } from './language';
import { MAX_LYRIC_LINES, limitLyricsText } from './limits';
import { parseLrc } from './lrc';
import { buildTimedLines, type TimedLine } from './timing';

/** What a loaded text becomes on screen. */
export interface PreparedLyrics {
  /** Timed lines of synced lyrics, null for plain ones. */
  timed: TimedLine[] | null;
  /** Lines of plain lyrics, null for synced ones. */
  plain: string[] | null;
  detected: SongLanguage;
  /** The limits took lines or bytes away. */
  cut: boolean;
}

/** Which kind of text to prepare. */
export type LyricsText = { kind: 'synced'; lrc: string } | { kind: 'plain'; text: string };

/** Parses, times and detects one song's lyrics within the limits. Pure; costs grow with the text. */
export function prepareLyrics(input: LyricsText): PreparedLyrics {
  if (input.kind === 'plain') {
    const { text, cut } = limitLyricsText(input.text);
    return { timed: null, plain: text.split(/\r?\n/), detected: detectSongLanguage(text), cut };
  }
  const { text, cut } = limitLyricsText(input.lrc);
  // Stacked tags make one line of text into many lyric lines; the limit counts those.
  const lines = parseLrc(text).lines;
  const timed = buildTimedLines(lines.length > MAX_LYRIC_LINES ? lines.slice(0, MAX_LYRIC_LINES) : lines);
  return {
    timed,
    plain: null,
    detected: detectSongLanguage(timed.map((l) => l.text).join('\n')),
    cut: cut || lines.length > MAX_LYRIC_LINES,
  };
}
