import { songOffset, useSettings } from '../settings';
import { songKey } from './keys';
import { usePlayerStore } from './player';

/** The current song key (null without a track). */
export function useSongKey(): string | null {
  return usePlayerStore((s) => (s.track ? songKey(s.track) : null));
}

/** The current song's lyric offset in seconds. */
export function useSongOffset(): number {
  const song = useSongKey();
  return useSettings((s) => songOffset(s.offsets, song));
}
