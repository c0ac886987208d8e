import { useStore } from 'zustand';
import { settingsStore, subscribeSettingsField } from '../settings';
import { createLyricsStore, defaultLyricsDependencies, type LanguageOverrides, type LyricsState } from './store';

/** The settings record's per-song language choices. */
const settingsOverrides: LanguageOverrides = {
  get: () => settingsStore.getState().langOverrides,
  subscribe: (listener) => subscribeSettingsField('langOverrides', () => listener()),
};

/** The main window's lyrics store. */
export const lyricsStore = createLyricsStore(
  defaultLyricsDependencies(settingsOverrides, () => settingsStore.getState().lyricsFolder.trim() || null),
);

/** Subscribes a view to one field (or derived value) of the lyrics store. */
export function useLyricsStore<T>(selector: (state: LyricsState) => T): T {
  return useStore(lyricsStore, selector);
}
