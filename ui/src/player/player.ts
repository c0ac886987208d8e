import { useStore } from 'zustand';
import { clockPosition, monotonicNow } from './clock';
import { createPlayerStore, type PlayerState } from './store';

/** This window's player store. */
export const playerStore = createPlayerStore();

/** Subscribes a view to one field (or derived value) of the player store. */
export function usePlayerStore<T>(selector: (state: PlayerState) => T): T {
  return useStore(playerStore, selector);
}

/** Playback position in seconds at local time t; 0 without a track. Called every frame: no allocation. */
export function currentPosition(t: number = monotonicNow()): number {
  const clock = playerStore.getState().clock;
  return clock === null ? 0 : clockPosition(clock, t);
}

/** Starts following the host's now-playing reports; returns the function that stops it. */
export function followNowPlaying(): () => void {
  return playerStore.getState().followNowPlaying();
}
