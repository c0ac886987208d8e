import { playerStore, songKey, trackKey } from '../player';
import { lyricsStore } from './lyrics';

/**
 * A song change loads its lyrics; the same song starting again (after the player quit and came back, or in another
 * player) or another file behind it reads the user's own files again. Runs once now and on every change of the
 * current track; returns the stop action.
 */
export function followSongLyrics(): () => void {
  let last: string | null = null;
  const check = () => {
    const { track } = playerStore.getState();
    const playback = track ? `${trackKey(track)}|${track.url ?? ''}` : null;
    if (playback === last) return;
    last = playback;
    if (!track) return;
    const lyrics = lyricsStore.getState();
    if (lyrics.song === songKey(track)) lyrics.refreshLocal(track);
    else lyrics.load(track);
  };
  check();
  return playerStore.subscribe(check);
}
