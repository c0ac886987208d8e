import { useStore } from 'zustand';
import { createLyricsStore, defaultLyricsDependencies, type LyricsState } from './store';

/** The main window's lyrics store. */
export const lyricsStore = createLyricsStore(defaultLyricsDependencies());

/** Subscribes a view to one field (or derived value) of the lyrics store. */
export function useLyricsStore<T>(selector: (state: LyricsState) => T): T {
  return useStore(lyricsStore, selector);
}
