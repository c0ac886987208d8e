/** The simulated demo player used without a host: a 50 s loop that can be paused and seeked. */
import { sharedFacts } from '../config';

export const DEMO_LENGTH_S = sharedFacts.demoSong.durationSeconds;
/** Seeks stop a tenth of a second short of the end, as the host's demo clock does. */
export const DEMO_SEEK_MAX_S = sharedFacts.demoSong.seekLimitSeconds;

export interface DemoMetadata {
  source: 'demo';
  title: string;
  artist: string;
  album: string;
  duration: number;
  trackId: string;
}

export interface DemoSample extends DemoMetadata {
  position: number;
  playing: boolean;
}

export interface DemoPlayer {
  sample(): DemoSample;
  playPause(): void;
  seek(position: number): void;
  reset(): void;
  position(): number;
}

function monotonicNow(): number {
  return performance.now();
}

/** A player that starts playing from 0 at creation; `now` is the local monotonic clock in ms. */
export function createDemoPlayer(meta: DemoMetadata, now: () => number = monotonicNow): DemoPlayer {
  let base = 0;
  let anchor = now();
  let playing = true;

  const position = () => (playing ? (base + Math.max(0, now() - anchor) / 1000) % DEMO_LENGTH_S : base);

  return {
    position,
    sample: () => ({ ...meta, position: position(), playing }),
    playPause() {
      base = position();
      anchor = now();
      playing = !playing;
    },
    seek(p: number) {
      if (!Number.isFinite(p)) return;
      base = Math.min(DEMO_SEEK_MAX_S, Math.max(0, p));
      anchor = now();
    },
    reset() {
      base = 0;
      anchor = now();
      playing = true;
    },
  };
}
