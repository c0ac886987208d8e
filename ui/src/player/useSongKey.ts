import { songKey } from './keys';
import { usePlayerStore } from './player';

/** The current song key (null without a track). */
export function useSongKey(): string | null {
  return usePlayerStore((s) => (s.track ? songKey(s.track) : null));
}
