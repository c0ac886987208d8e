import { playerStore, songKey } from '../player';
import { lyricsStore } from './lyrics';

/** A song change loads its lyrics: runs once now and on every change of the current song; returns the stop action. */
export function followSongLyrics(): () => void {
  let last: string | null = null;
  const check = () => {
    const { track } = playerStore.getState();
    const key = track ? songKey(track) : null;
    if (key === last) return;
    last = key;
    if (key !== null && track) lyricsStore.getState().load(track);
  };
  check();
  return playerStore.subscribe(check);
}
