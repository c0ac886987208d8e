import { trackKey } from './keys';
import type { NowPlayingTrack } from './report';

/** A running (or stopped) playback clock; replaced as a whole on every change. */
export interface PlaybackClock {
  key: string;
  /** Position at the anchor, seconds. */
  anchorPos: number;
  /** Anchor time on the local monotonic clock, ms. */
  anchorAt: number;
  playing: boolean;
  /** Seconds; 0 when unknown. */
  duration: number;
}

/** Drifts up to this size are absorbed gradually; larger ones jump. */
export const DRIFT_TOLERANCE = 0.25;

/** The local monotonic clock, ms since the document loaded. */
export function monotonicNow(): number {
  return performance.now();
}

/** Position of the clock at local time t (ms); never past the duration when one is known. */
export function clockPosition(clock: PlaybackClock, t: number): number {
  if (!clock.playing) return clock.anchorPos;
  const position = clock.anchorPos + (t - clock.anchorAt) / 1000;
  return clock.duration > 0 && position > clock.duration ? clock.duration : position;
}

/**
 * The clock after a sample at local time t: a new track, a play/pause change or a drift above the
 * tolerance takes the sample as it is; a smaller drift is absorbed a third at a time.
 */
export function mergeSample(
  previous: PlaybackClock | null,
  track: NowPlayingTrack,
  t: number,
  tolerance = DRIFT_TOLERANCE,
): PlaybackClock {
  const key = trackKey(track);
  if (!previous || previous.key !== key || previous.playing !== track.playing) {
    return { key, anchorPos: track.position, anchorAt: t, playing: track.playing, duration: track.duration };
  }
  const predicted = clockPosition(previous, t);
  const drift = track.position - predicted;
  if (Math.abs(drift) > tolerance) {
    return { key, anchorPos: track.position, anchorAt: t, playing: track.playing, duration: track.duration };
  }
  // A stopped clock read again where it stood is the same clock: nothing to redraw.
  if (!track.playing && drift === 0 && previous.duration === track.duration) return previous;
  return { ...previous, anchorPos: predicted + drift / 3, anchorAt: t, duration: track.duration };
}

/** Local monotonic time of a host time stamp `at` (wall-clock ms), read now so delivery delay counts. */
export function localTimeOf(at: number, now: number = monotonicNow(), wallNow: number = Date.now()): number {
  return now - (wallNow - at);
}
