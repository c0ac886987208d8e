import { shownText } from '../player';
import { candidatePreview } from './candidateText';
import { toLyricsResult, type LrclibRecord } from './pick';
import type { LyricsResult } from './result';

/** Where a candidate lives: the library, the song file (its tags or the .lrc beside it), the lyrics folder. */
export type LyricsSource = 'lrclib' | 'file' | 'folder';

export const LYRICS_SOURCES: readonly LyricsSource[] = ['lrclib', 'file', 'folder'];

/** Names one candidate wherever it lives: what a pin stores and what the stage shows. */
export interface LyricsPick {
  source: LyricsSource;
  /** A library record's id as text; "tags" or "lrc" for the song file; a file name in the lyrics folder. */
  id: string;
}

/** One set of lyrics the user can choose for a song, with what the list shows of it. */
export interface LyricsCandidate extends LyricsPick {
  title: string;
  /** Artist, album or file name, as the list shows them under the title. */
  details: string[];
  /** Seconds, when the source knows the length. */
  duration: number | null;
  kind: 'synced' | 'plain' | 'instrumental';
  preview: string[];
  result: LyricsResult;
}

export function samePick(a: LyricsPick | null | undefined, b: LyricsPick | null | undefined): boolean {
  return !!a && !!b && a.source === b.source && a.id === b.id;
}

export function isLyricsPick(value: unknown): value is LyricsPick {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return (LYRICS_SOURCES as readonly unknown[]).includes(v.source) && typeof v.id === 'string' && v.id !== '';
}

/** The pick of a library record, by its id; null without a usable id. */
export function libraryPick(id: unknown): LyricsPick | null {
  return typeof id === 'number' && Number.isSafeInteger(id) && id >= 0 ? { source: 'lrclib', id: String(id) } : null;
}

/** The library record id of a pick, or null for other sources. */
export function libraryId(pick: LyricsPick): number | null {
  if (pick.source !== 'lrclib' || !/^\d+$/.test(pick.id)) return null;
  const id = Number(pick.id);
  return Number.isSafeInteger(id) ? id : null;
}

/** A library record as a candidate; null when it has no id or no lyrics. */
export function candidateFromRecord(record: LrclibRecord): LyricsCandidate | null {
  const pick = libraryPick(record.id);
  const result = toLyricsResult(record);
  if (!pick || result.kind === 'none') return null;
  return {
    ...pick,
    title: shownText(typeof record.trackName === 'string' ? record.trackName : ''),
    details: [record.artistName, record.albumName]
      .filter((part): part is string => typeof part === 'string')
      .map(shownText)
      .filter((part) => part !== ''),
    duration: typeof record.duration === 'number' && Number.isFinite(record.duration) ? record.duration : null,
    kind: result.kind,
    preview: candidatePreview(record),
    result,
  };
}
