import { limitLyricsText } from './limits';
import type { LyricsResult } from './result';
import { cleanTitle, normaliseTitle } from './titles';

/** The fields of an LRCLIB record that the lookup reads. */
export interface LrclibRecord {
  id?: number;
  trackName?: string;
  artistName?: string;
  albumName?: string;
  duration?: number;
  syncedLyrics?: string | null;
  plainLyrics?: string | null;
  instrumental?: boolean;
}

/** What the lookup knows about the playing track. */
export interface TrackQuery {
  title: string;
  artist: string;
  album: string;
  /** Seconds; 0 means unknown. */
  duration: number;
}

const DURATION_TOLERANCE = 3;
const DURATION_PENALTY = 5;

function nonEmpty(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

export function hasSynced(record: LrclibRecord | null | undefined): boolean {
  return nonEmpty(record?.syncedLyrics);
}

function recordScore(record: LrclibRecord, target: string, duration: number): number {
  let score = 0;
  if (nonEmpty(record.syncedLyrics)) score += 100;
  else if (record.instrumental === true) score += 40;
  else if (nonEmpty(record.plainLyrics)) score += 20;

  const candidate = normaliseTitle(cleanTitle(typeof record.trackName === 'string' ? record.trackName : ''));
  if (candidate === target) score += 30;
  else if (candidate.includes(target) || target.includes(candidate)) score += 10;

  if (duration !== 0) score -= DURATION_PENALTY * Math.abs((record.duration as number) - duration);
  return score;
}

function withinTolerance(record: LrclibRecord, duration: number): boolean {
  return typeof record.duration === 'number' && Math.abs(record.duration - duration) <= DURATION_TOLERANCE;
}

/** The best candidate: synced over instrumental over plain, matching title, close duration; first on ties. */
export function pickBestRecord(records: readonly LrclibRecord[], query: TrackQuery): LrclibRecord | null {
  const target = normaliseTitle(cleanTitle(query.title));
  const duration = query.duration;
  let best: LrclibRecord | null = null;
  let bestScore = -Infinity;
  for (const record of records) {
    if (typeof record !== 'object' || record === null) continue;
    if (duration !== 0 && !withinTolerance(record, duration)) continue;
    const score = recordScore(record, target, duration);
    if (score > bestScore) {
      best = record;
      bestScore = score;
    }
  }
  return best;
}

/**
 * Turns a record (or none) into the lyrics envelope. Anyone can add to the library: a text beyond the lyrics
 * limits is cut to them here, before it is cached or shown, and marked `cut`.
 */
export function toLyricsResult(record: LrclibRecord | null | undefined): LyricsResult {
  if (!record) return { kind: 'none' };
  const ref = typeof record.id === 'number' ? { ref: record.id } : {};
  if (nonEmpty(record.syncedLyrics)) {
    const { text, cut } = limitLyricsText(record.syncedLyrics);
    return { kind: 'synced', lrc: text, origin: 'lrclib', ...ref, ...(cut ? { cut } : {}) };
  }
  if (record.instrumental === true) return { kind: 'instrumental' };
  if (nonEmpty(record.plainLyrics)) {
    const { text, cut } = limitLyricsText(record.plainLyrics);
    return { kind: 'plain', text, origin: 'lrclib', ...ref, ...(cut ? { cut } : {}) };
  }
  return { kind: 'none' };
}
