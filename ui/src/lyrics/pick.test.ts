import { describe, expect, it } from 'vitest';
import { pickBestRecord, toLyricsResult, type LrclibRecord, type TrackQuery } from './pick';

const query: TrackQuery = { title: 'Song (feat. B)', artist: 'A', album: '', duration: 200 };

describe('pickBestRecord', () => {
  // Each case pits the record under test against a weak rival; the winner's score is then read off.
  it.each<[string, LrclibRecord, boolean]>([
    ['synced, exact title, 1 s off (125)', { id: 1, trackName: 'Song', duration: 201, syncedLyrics: '[00:01]x' }, true],
    ['plain, exact title, same length (50)', { id: 1, trackName: 'Song', duration: 200, plainLyrics: 'x' }, true],
    ['synced, title contains target, 3 s off (95)', { id: 1, trackName: 'Song Extended', duration: 197, syncedLyrics: 'x' }, true],
    ['synced but 3.2 s off (dropped)', { id: 1, trackName: 'Song', duration: 203.2, syncedLyrics: 'x' }, false],
  ])('%s', (_name, record, kept) => {
    const rival: LrclibRecord = { id: 2, trackName: 'Other', duration: 200, plainLyrics: 'x' }; // 20
    expect(pickBestRecord([rival, record], query)?.id).toBe(kept ? 1 : 2);
  });

  it('scores by the table: 125 beats 95 beats 50', () => {
    const r125 = { id: 125, trackName: 'song', duration: 199, syncedLyrics: 'x' };
    const r95 = { id: 95, trackName: 'The Song', duration: 203, syncedLyrics: 'x' };
    const r50 = { id: 50, trackName: 'SONG', duration: 200, plainLyrics: 'x' };
    expect(pickBestRecord([r50, r95, r125], query)?.id).toBe(125);
    expect(pickBestRecord([r50, r95], query)?.id).toBe(95);
    // 50 against an instrumental with a wrong title (40 + 0) and a contained title 0.2 s off (10 - 1 = 9 → 49)
    const r49 = { id: 49, trackName: 'Songs', duration: 200.2, instrumental: true, plainLyrics: null };
    expect(pickBestRecord([r49, r50], query)?.id).toBe(50);
  });

  it('keeps the earlier record on equal scores', () => {
    const a = { id: 1, trackName: 'Song', duration: 200, plainLyrics: 'x' };
    const b = { id: 2, trackName: 'Song', duration: 200, plainLyrics: 'y' };
    expect(pickBestRecord([a, b], query)?.id).toBe(1);
  });

  it('keeps every record and subtracts nothing when the duration is unknown', () => {
    const far = { id: 1, trackName: 'Song', duration: 999, syncedLyrics: 'x' };
    const near = { id: 2, trackName: 'Song', duration: 200, syncedLyrics: 'x' };
    expect(pickBestRecord([far, near], { ...query, duration: 0 })?.id).toBe(1);
  });

  it('returns nothing when no record is left', () => {
    expect(pickBestRecord([], query)).toBeNull();
    expect(pickBestRecord([{ id: 1, trackName: 'Song', duration: 150 }], query)).toBeNull();
  });
});

describe('toLyricsResult', () => {
  it.each<[LrclibRecord | null, unknown]>([
    [null, { kind: 'none' }],
    [{ id: 7, syncedLyrics: '[00:01.00]a', plainLyrics: 'a', instrumental: true }, { kind: 'synced', lrc: '[00:01.00]a', origin: 'lrclib', ref: 7 }],
    [{ id: 7, syncedLyrics: '', instrumental: true, plainLyrics: 'a' }, { kind: 'instrumental' }],
    [{ id: 7, syncedLyrics: null, plainLyrics: 'a' }, { kind: 'plain', text: 'a', origin: 'lrclib', ref: 7 }],
    [{ id: 7, syncedLyrics: null, plainLyrics: '' }, { kind: 'none' }],
  ])('%j', (record, expected) => {
    expect(toLyricsResult(record)).toEqual(expected);
  });
});
