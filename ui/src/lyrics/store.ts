import { createStore, type StoreApi } from 'zustand/vanilla';
import { DEMO_LRC, songKey, type NowPlayingTrack } from '../player';
import { isSongLanguage, type SongLanguage } from './language';
import { LrclibError, fetchRecord, lookupLyrics } from './lrclib';
import { prepareSoonOrLater, type PrepareLyrics } from './offThread';
import type { PreparedLyrics } from './prepare';
import { toLyricsResult, type LrclibRecord, type TrackQuery } from './pick';
import type { LyricsResult } from './result';
import { ImportsMap, LyricsCache, PinsMap } from './storedMaps';
import type { TimedLine } from './timing';

export type LyricsStatus = 'idle' | 'loading' | 'ready' | 'error';

/** Why the newest lookup failed: the library could not be reached, or its answer could not be understood. */
export type LyricsFailure = 'unreachable' | 'unreadable';

export interface LyricsState {
  /** Song key the state belongs to. */
  song: string | null;
  status: LyricsStatus;
  result: LyricsResult | null;
  /** Timed lines of a synced result. */
  timed: TimedLine[] | null;
  /** Lines of a plain result. */
  plain: string[] | null;
  detected: SongLanguage;
  /** The user's override for this song, else `detected`. */
  lang: SongLanguage;
  /** The record id the user chose for this song, shown unless an import wins or it failed to load. */
  pinned: number | null;
  /** The chosen record could not be loaded this time, so the automatic match is shown. */
  pinFailed: boolean;
  /** Id of the library record on screen, null for imports, the demo or an unknown record. */
  shownRef: number | null;
  /** The lyrics on screen were cut to the line and size limits. */
  cut: boolean;
  /** Why the store is in "error"; null otherwise. */
  failure: LyricsFailure | null;

  /** Loads lyrics for a track unless they are loading or loaded already. */
  load(track: NowPlayingTrack): void;
  /** Loads again, skipping the cache. */
  retry(track: NowPlayingTrack): void;
  /** Keeps an imported LRC text for the track's song and loads it; answers false when it could not be stored. */
  importLrc(track: NowPlayingTrack, text: string): boolean;
  /** Forgets the track's import and loads what else there is. */
  clearImport(track: NowPlayingTrack): void;
  /** Shows a library record for the track's song at once and keeps it as the song's choice. */
  pin(track: NowPlayingTrack, record: LrclibRecord): void;
  /** Forgets the song's choice and loads the automatic match. */
  unpin(track: NowPlayingTrack): void;
}

/** The per-song language choices the store follows (the settings record's `langOverrides`). */
export interface LanguageOverrides {
  get(): Readonly<Record<string, string>>;
  /** Calls back whenever the map changes; returns the unsubscribe function. */
  subscribe(listener: () => void): () => void;
}

export interface LyricsDependencies {
  lookup: (query: TrackQuery) => Promise<LyricsResult>;
  cache: LyricsCache;
  imports: ImportsMap;
  pins: PinsMap;
  /** One library record by id, null when it is gone. */
  fetchRecord: (id: number) => Promise<LrclibRecord | null>;
  overrides: LanguageOverrides;
  /** LRC text of the demo song. */
  demoLrc: () => string;
  /** Parses and times a text: at once when it is short, later (off this thread) when it is long. */
  prepare: PrepareLyrics;
}

const noOverrides: LanguageOverrides = { get: () => ({}), subscribe: () => () => undefined };

export function defaultLyricsDependencies(overrides: LanguageOverrides = noOverrides): LyricsDependencies {
  return {
    lookup: (query) => lookupLyrics(query),
    cache: new LyricsCache(),
    imports: new ImportsMap(),
    pins: new PinsMap(),
    fetchRecord: (id) => fetchRecord(id),
    overrides,
    demoLrc: () => DEMO_LRC,
    prepare: prepareSoonOrLater,
  };
}

const NOTHING_TO_SHOW: PreparedLyrics = { timed: null, plain: null, detected: 'en', cut: false };

function failureOf(err: unknown): LyricsFailure {
  return err instanceof LrclibError && err.reason === 'format' ? 'unreadable' : 'unreachable';
}

export function createLyricsStore(deps: LyricsDependencies = defaultLyricsDependencies()): StoreApi<LyricsState> {
  return createStore<LyricsState>()((set, get, api) => {
    let request = 0;
    // Chosen records fetched or picked this run, by id: showing a choice again needs no request.
    const chosen = new Map<number, LyricsResult>();

    const languageFor = (song: string, detected: SongLanguage): SongLanguage => {
      const override = deps.overrides.get()[song];
      return isSongLanguage(override) ? override : detected;
    };

    const finish = (n: number, song: string, result: LyricsResult, shownRef: number | null, pinFailed = false) => {
      const show = ({ timed, plain, detected, cut }: PreparedLyrics) => {
        if (n !== request) return;
        set({
          song,
          status: 'ready',
          result,
          timed,
          plain,
          detected,
          lang: languageFor(song, detected),
          shownRef,
          pinFailed,
          cut: cut || ((result.kind === 'synced' || result.kind === 'plain') && result.cut === true),
        });
      };
      const prepared =
        result.kind === 'synced'
          ? deps.prepare({ kind: 'synced', lrc: result.lrc })
          : result.kind === 'plain'
            ? deps.prepare({ kind: 'plain', text: result.text })
            : NOTHING_TO_SHOW;
      if (prepared instanceof Promise) void prepared.then(show);
      else show(prepared);
    };

    const refOf = (result: LyricsResult): number | null =>
      (result.kind === 'synced' || result.kind === 'plain') && typeof result.ref === 'number' ? result.ref : null;

    const automatic = (n: number, track: NowPlayingTrack, song: string, skipCache: boolean, pinFailed: boolean) => {
      if (!skipCache) {
        const cached = deps.cache.get(song);
        if (cached) return finish(n, song, cached, refOf(cached), pinFailed);
      }

      const query = { title: track.title, artist: track.artist, album: track.album, duration: track.duration };
      deps.lookup(query).then(
        (result) => {
          if (n !== request) return;
          deps.cache.put(song, result);
          finish(n, song, result, refOf(result), pinFailed);
        },
        (err: unknown) => {
          if (n === request) set({ status: 'error', pinFailed, failure: failureOf(err) });
        },
      );
    };

    const start = (track: NowPlayingTrack, skipCache: boolean) => {
      const n = ++request;
      const song = songKey(track);
      const pinned = deps.pins.get(song);
      set({
        song,
        status: 'loading',
        result: null,
        timed: null,
        plain: null,
        pinned,
        pinFailed: false,
        shownRef: null,
        cut: false,
        failure: null,
      });

      const imported = deps.imports.get(song);
      if (imported !== null) return finish(n, song, { kind: 'synced', lrc: imported, origin: 'import' }, null);
      if (track.source === 'demo') return finish(n, song, { kind: 'synced', lrc: deps.demoLrc(), origin: 'demo' }, null);
      if (pinned === null) return automatic(n, track, song, skipCache, false);

      const held = skipCache ? undefined : chosen.get(pinned);
      if (held) return finish(n, song, held, pinned);
      // A choice that cannot be loaded now falls back to the automatic match; the choice stays for the next load.
      deps.fetchRecord(pinned).then(
        (record) => {
          if (n !== request) return;
          const result = toLyricsResult(record);
          if (result.kind === 'none') return automatic(n, track, song, false, true);
          chosen.set(pinned, result);
          finish(n, song, result, pinned);
        },
        () => {
          if (n === request) automatic(n, track, song, false, true);
        },
      );
    };

    deps.overrides.subscribe(() => {
      const { song, detected, lang } = api.getState();
      if (song === null) return;
      const next = languageFor(song, detected);
      if (next !== lang) set({ lang: next });
    });

    return {
      song: null,
      status: 'idle',
      result: null,
      timed: null,
      plain: null,
      detected: 'ja',
      lang: 'ja',
      pinned: null,
      pinFailed: false,
      shownRef: null,
      cut: false,
      failure: null,

      load(track) {
        const { song, status } = get();
        if (song !== songKey(track) || status === 'error') start(track, false);
      },
      retry(track) {
        start(track, true);
      },
      importLrc(track, text) {
        const saved = deps.imports.set(songKey(track), text);
        start(track, false);
        return saved;
      },
      clearImport(track) {
        deps.imports.remove(songKey(track));
        start(track, false);
      },
      pin(track, record) {
        if (typeof record.id !== 'number' || !Number.isSafeInteger(record.id)) return;
        const result = toLyricsResult(record);
        if (result.kind === 'none') return;
        chosen.set(record.id, result);
        deps.pins.set(songKey(track), record.id);
        start(track, false);
      },
      unpin(track) {
        deps.pins.remove(songKey(track));
        start(track, false);
      },
    };
  });
}
