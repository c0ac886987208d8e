import { songOffset } from '../settings';
import type { AnalysisDocument } from './analysis';
import type { SongLanguage } from './language';
import { mergeAnalysis } from './merge';
import type { LyricsState } from './store';
import type { TimedLine } from './timing';

/** What the stage and the overlay draw from; also the payload of the lines event. */
export interface ShownLyrics {
  song: string | null;
  lines: TimedLine[] | null;
  lang: SongLanguage;
  offset: number;
}

export interface ShownLyricsInputs {
  /** Song key of the current track, null without one. */
  song: string | null;
  lyrics: Pick<LyricsState, 'song' | 'status' | 'timed' | 'lang'>;
  /** The analysis store's document while it is ready, else null. */
  analysis: AnalysisDocument | null;
  analysisOn: boolean;
  offsets: Readonly<Record<string, number>>;
}

// One merge per (timed lines, analysis) pair: views recompute the bundle far more often than either changes.
const merged = new WeakMap<readonly TimedLine[], { analysis: AnalysisDocument; lines: TimedLine[] }>();

function withAnalysis(timed: TimedLine[], analysis: AnalysisDocument): TimedLine[] {
  const hit = merged.get(timed);
  if (hit && hit.analysis === analysis) return hit.lines;
  const lines = mergeAnalysis(timed, analysis);
  merged.set(timed, { analysis, lines });
  return lines;
}

/** The shown-lyrics bundle for the current track. */
export function shownLyrics({ song, lyrics, analysis, analysisOn, offsets }: ShownLyricsInputs): ShownLyrics {
  const ready = song !== null && lyrics.song === song && lyrics.status === 'ready' ? lyrics.timed : null;
  const lines = ready && analysis && analysisOn ? withAnalysis(ready, analysis) : ready;
  return { song, lines, lang: lyrics.lang, offset: songOffset(offsets, song) };
}
