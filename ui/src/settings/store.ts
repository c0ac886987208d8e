import { createStore, type StoreApi } from 'zustand/vanilla';
import { persist } from 'zustand/middleware';
import { useStore } from 'zustand';
import { systemLanguageTag } from './languages';
import {
  defaultSettings, migrateStored, pickSettings, roundOffset, validStoredFields,
  SETTINGS_KEY, SETTINGS_VERSION, type SettingsRecord,
} from './record';
import { browserLocalStorage, safeJsonStorage, type StringStorage } from './storage';

/** Operations of the settings store. */
export interface SettingsActions {
  /** Replaces the given top-level fields whole and keeps the others. */
  set(partial: Partial<SettingsRecord>): void;
  /** Stores a song-language override; an absent or empty code removes it. */
  setLangOverride(songKey: string, code?: string | null): void;
  /** Stores a per-song offset rounded to 0.01 s; below 0.001 s in size it is removed. */
  setOffset(songKey: string, seconds: number): void;
  /** Re-reads the stored record and applies it (the overlay on a settings change). */
  reload(): void;
}

/** The settings store's state: the record plus its operations. */
export type SettingsState = SettingsRecord & SettingsActions;

/** A settings store (vanilla zustand, persisted). */
export type SettingsStore = StoreApi<SettingsState>;

/** Where a settings store reads and writes, and which system language it defaults from. */
export interface SettingsStoreOptions {
  storage?: () => StringStorage | null | undefined;
  systemLanguage?: string;
}

/** Creates a settings store over the given storage, hydrated at once. */
export function createSettingsStore(options: SettingsStoreOptions = {}): SettingsStore {
  const defaults = defaultSettings(options.systemLanguage ?? systemLanguageTag());
  const storage = safeJsonStorage<SettingsRecord>(options.storage ?? browserLocalStorage);
  return createStore<SettingsState>()(
    persist(
      (set, get, api) => ({
        ...defaults,
        set: (partial) => set(pickPresent(partial)),
        setLangOverride: (songKey, code) => {
          const next = { ...get().langOverrides };
          if (code) next[songKey] = code;
          else delete next[songKey];
          set({ langOverrides: next });
        },
        setOffset: (songKey, seconds) => {
          if (!Number.isFinite(seconds)) return;
          const next = { ...get().offsets };
          if (Math.abs(seconds) < 0.001) delete next[songKey];
          else next[songKey] = roundOffset(seconds);
          set({ offsets: next });
        },
        reload: () => {
          void api.persist.rehydrate();
        },
      }),
      {
        name: SETTINGS_KEY,
        version: SETTINGS_VERSION,
        storage,
        partialize: (state) => pickSettings(state),
        migrate: (state, version) => migrateStored(state, version) as SettingsRecord,
        // Nothing readable keeps what is held; a stored record is laid over the defaults.
        merge: (stored, current) =>
          stored === undefined || stored === null
            ? current
            : { ...current, ...defaults, ...validStoredFields(stored) },
      },
    ),
  );
}

function pickPresent(partial: Partial<SettingsRecord>): Partial<SettingsRecord> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(partial)) if (value !== undefined) out[key] = value;
  return out as Partial<SettingsRecord>;
}

/** The window's settings store over local storage. */
export const settingsStore: SettingsStore = createSettingsStore();

/** The current settings record (fields only). */
export function getSettings(): SettingsRecord {
  return pickSettings(settingsStore.getState());
}

/** Replaces the given top-level fields of the window's settings. */
export function setSettings(partial: Partial<SettingsRecord>): void {
  settingsStore.getState().set(partial);
}

/** Stores or removes (absent/empty code) a song's language override. */
export function setLangOverride(songKey: string, code?: string | null): void {
  settingsStore.getState().setLangOverride(songKey, code);
}

/** Stores a song's lyric offset in seconds (removed when below 0.001 in size). */
export function setOffset(songKey: string, seconds: number): void {
  settingsStore.getState().setOffset(songKey, seconds);
}

/** Re-reads the window's settings from local storage. */
export function reloadSettings(): void {
  settingsStore.getState().reload();
}

/** Calls the listener with the new and previous record whenever the field changes. */
export function subscribeSettingsField<K extends keyof SettingsRecord>(
  field: K,
  listener: (record: SettingsRecord, previous: SettingsRecord) => void,
  store: SettingsStore = settingsStore,
): () => void {
  return store.subscribe((state, previous) => {
    if (!Object.is(state[field], previous[field])) listener(pickSettings(state), pickSettings(previous));
  });
}

/** Calls the listener with the new and previous record on every change. */
export function subscribeSettings(
  listener: (record: SettingsRecord, previous: SettingsRecord) => void,
  store: SettingsStore = settingsStore,
): () => void {
  return store.subscribe((state, previous) => listener(pickSettings(state), pickSettings(previous)));
}

/** React hook: one value selected from the window's settings, re-rendering when it changes. */
export function useSettings<T>(selector: (state: SettingsState) => T): T {
  return useStore(settingsStore, selector);
}
