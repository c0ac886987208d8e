import type { LrclibRecord } from './pick';

const LRC_TAG = /\[[^\]]*\]/g;
// Two lines are found near the start; a huge record is never scanned whole.
const PREVIEW_SCAN_CHARS = 4096;

/** The first two lines with words of a record: synced lines without their time tags, else the plain text. */
export function candidatePreview(record: LrclibRecord): string[] {
  const synced = typeof record.syncedLyrics === 'string' ? record.syncedLyrics.slice(0, PREVIEW_SCAN_CHARS) : '';
  const plain = typeof record.plainLyrics === 'string' ? record.plainLyrics.slice(0, PREVIEW_SCAN_CHARS) : '';
  const source = synced !== '' ? synced.replace(LRC_TAG, '') : plain;
  return source
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .slice(0, 2);
}

/** A record's duration minus the player's, whole seconds; null when either is unknown. */
export function durationDifference(record: LrclibRecord, playerDuration: number): number | null {
  if (typeof record.duration !== 'number' || !Number.isFinite(record.duration) || playerDuration <= 0) return null;
  return Math.round(record.duration - playerDuration);
}
