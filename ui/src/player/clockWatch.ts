import { clockPosition, monotonicNow, type PlaybackClock } from './clock';
import { playerStore } from './player';

/** A correction of a running clock smaller than this is not worth a frame: the next planned one draws it. */
export const UNSEEN_CORRECTION = 0.01;

/** True while the window's playback clock runs. */
export function clockRunning(): boolean {
  return playerStore.getState().clock?.playing ?? false;
}

/**
 * True when a new clock can change what is drawn at local time t: another track, a pause or play, a seek,
 * a new length, or a correction of at least UNSEEN_CORRECTION. A report that re-anchors the clock where it
 * already was changes nothing.
 */
export function clockMoved(before: PlaybackClock | null, after: PlaybackClock | null, t: number): boolean {
  if (before === after) return false;
  if (!before || !after) return true;
  if (before.key !== after.key || before.playing !== after.playing || before.duration !== after.duration) return true;
  return Math.abs(clockPosition(after, t) - clockPosition(before, t)) >= UNSEEN_CORRECTION;
}

/** Calls back when the playback clock changes in a way that can change what is drawn. */
export function watchClock(onChange: () => void): () => void {
  return playerStore.subscribe(({ clock }, { clock: before }) => {
    if (clockMoved(before, clock, monotonicNow())) onChange();
  });
}
