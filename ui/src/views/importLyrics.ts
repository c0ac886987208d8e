import { hasLineTimestamps } from '../lyrics';
import type { NowPlayingTrack } from '../player';

export type ImportOutcome = 'imported' | 'notLrc' | 'noTrack';

/** Accepts a chosen file's text for the track when it carries line times; the store call is passed in. */
export function importLyricsText(
  track: NowPlayingTrack | null,
  text: string,
  importLrc: (track: NowPlayingTrack, text: string) => void,
): ImportOutcome {
  if (!track) return 'noTrack';
  if (!hasLineTimestamps(text)) return 'notLrc';
  importLrc(track, text);
  return 'imported';
}
