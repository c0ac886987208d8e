import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { playerStore, songKey, type NowPlayingTrack } from '../player';
import { LrclibError, fieldSearch, freeTextSearch } from './lrclib';
import type { LrclibRecord, TrackQuery } from './pick';

export type CandidateStatus = 'idle' | 'loading' | 'ready' | 'error';

export interface CandidateList {
  status: CandidateStatus;
  records: LrclibRecord[];
  /** The search failed because the library's answer could not be understood (not because it was unreachable). */
  unreadable?: boolean;
}

export interface CandidatesState {
  /** Song key the field search belongs to. */
  song: string | null;
  /** The library's search for the track and artist. */
  field: CandidateList;
  /** The search box's text; blank shows the field search. */
  text: string;
  /** The free-text search for `text`. */
  found: CandidateList;

  /** Lists the candidates for a track (the field search, answered from the lookup's kept answers when it can). */
  open(track: NowPlayingTrack): void;
  /** Takes the search box's text; the search starts once typing pauses, and cancels the one before. */
  setText(text: string): void;
  /** Cancels what is pending and forgets the list and the typed text (a new opening reads the kept answers). */
  close(): void;
}

export interface CandidatesDependencies {
  fieldSearch: (query: Pick<TrackQuery, 'title' | 'artist'>) => Promise<LrclibRecord[]>;
  freeText: (text: string, signal: AbortSignal) => Promise<LrclibRecord[]>;
  /** Pause after the last key before the free-text search starts. */
  debounceMs: number;
}

export const SEARCH_DEBOUNCE_MS = 350;

export function defaultCandidatesDependencies(): CandidatesDependencies {
  return {
    fieldSearch: (query) => fieldSearch(query),
    freeText: (text, signal) => freeTextSearch(text, signal),
    debounceMs: SEARCH_DEBOUNCE_MS,
  };
}

const EMPTY: CandidateList = { status: 'idle', records: [] };

function failedList(err: unknown): CandidateList {
  return err instanceof LrclibError && err.reason === 'format'
    ? { status: 'error', records: [], unreadable: true }
    : { status: 'error', records: [] };
}

export function createCandidatesStore(deps: CandidatesDependencies = defaultCandidatesDependencies()): StoreApi<CandidatesState> {
  return createStore<CandidatesState>()((set, get) => {
    let fieldRequest = 0;
    let timer: ReturnType<typeof setTimeout> | null = null;
    let inFlight: AbortController | null = null;

    const cancelText = () => {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      inFlight?.abort();
      inFlight = null;
    };

    const runText = (text: string) => {
      timer = null;
      const controller = new AbortController();
      inFlight = controller;
      set({ found: { status: 'loading', records: [] } });
      deps.freeText(text, controller.signal).then(
        (records) => {
          if (inFlight === controller) set({ found: { status: 'ready', records } });
        },
        (err: unknown) => {
          if (inFlight === controller) set({ found: failedList(err) });
        },
      ).finally(() => {
        if (inFlight === controller) inFlight = null;
      });
    };

    return {
      song: null,
      field: EMPTY,
      text: '',
      found: EMPTY,

      open(track) {
        const song = songKey(track);
        if (get().song === song && get().field.status === 'ready') return;
        const n = ++fieldRequest;
        set({ song, field: { status: 'loading', records: [] } });
        deps.fieldSearch({ title: track.title, artist: track.artist }).then(
          (records) => {
            if (n === fieldRequest) set({ field: { status: 'ready', records } });
          },
          (err: unknown) => {
            if (n === fieldRequest) set({ field: failedList(err) });
          },
        );
      },
      setText(text) {
        cancelText();
        set({ text });
        const query = text.trim();
        if (query === '') return set({ found: EMPTY });
        set({ found: { status: 'loading', records: [] } });
        timer = setTimeout(() => runText(query), deps.debounceMs);
      },
      close() {
        cancelText();
        fieldRequest++;
        set({ song: null, field: EMPTY, text: '', found: EMPTY });
      },
    };
  });
}

/** The main window's candidate list. */
export const candidatesStore = createCandidatesStore();

export function useCandidates<T>(selector: (state: CandidatesState) => T): T {
  return useStore(candidatesStore, selector);
}

/** While the list is open, a song change lists the new song's candidates; returns the stop action. */
export function followSongCandidates(store: StoreApi<CandidatesState> = candidatesStore): () => void {
  return playerStore.subscribe(({ track }) => {
    const open = store.getState().song;
    if (open !== null && track && songKey(track) !== open) store.getState().open(track);
  });
}
