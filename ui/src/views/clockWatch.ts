import { playerStore } from '../player';

/** True while the window's playback clock runs. */
export function clockRunning(): boolean {
  return playerStore.getState().clock?.playing ?? false;
}

/**
 * Calls back when the playback clock changes in a way that can change what is drawn (seek, pause, play, a
 * correction, another track); a stopped clock re-anchored at the same position by a report does not count.
 */
export function watchClock(onChange: () => void): () => void {
  return playerStore.subscribe(({ clock }, { clock: before }) => {
    if (clock === before) return;
    if (clock && before && !clock.playing && !before.playing && clock.key === before.key && clock.anchorPos === before.anchorPos) return;
    onChange();
  });
}
