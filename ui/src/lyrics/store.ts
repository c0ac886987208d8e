import { createStore, type StoreApi } from 'zustand/vanilla';
import { DEMO_LRC, songKey, type NowPlayingTrack } from '../player';
import { detectSongLanguage, isSongLanguage, type SongLanguage } from './language';
import { parseLrc } from './lrc';
import { lookupLyrics } from './lrclib';
import type { TrackQuery } from './pick';
import type { LyricsResult } from './result';
import { ImportsMap, LyricsCache } from './storedMaps';
import { buildTimedLines, type TimedLine } from './timing';

export type LyricsStatus = 'idle' | 'loading' | 'ready' | 'error';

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

  /** Loads lyrics for a track unless they are loading or loaded already. */
  load(track: NowPlayingTrack): void;
  /** Loads again, skipping the cache. */
  retry(track: NowPlayingTrack): void;
  /** Keeps an imported LRC text for the track's song and loads it; answers false when it could not be stored. */
  importLrc(track: NowPlayingTrack, text: string): boolean;
  /** Forgets the track's import and loads what else there is. */
  clearImport(track: NowPlayingTrack): void;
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
  overrides: LanguageOverrides;
  /** LRC text of the demo song. */
  demoLrc: () => string;
}

const noOverrides: LanguageOverrides = { get: () => ({}), subscribe: () => () => undefined };

export function defaultLyricsDependencies(overrides: LanguageOverrides = noOverrides): LyricsDependencies {
  return {
    lookup: (query) => lookupLyrics(query),
    cache: new LyricsCache(),
    imports: new ImportsMap(),
    overrides,
    demoLrc: () => DEMO_LRC,
  };
}

interface Finished {
  timed: TimedLine[] | null;
  plain: string[] | null;
  detected: SongLanguage;
}

function finishResult(result: LyricsResult): Finished {
  switch (result.kind) {
    case 'synced': {
      const timed = buildTimedLines(parseLrc(result.lrc).lines);
      return { timed, plain: null, detected: detectSongLanguage(timed.map((l) => l.text).join('\n')) };
    }
    case 'plain':
      return { timed: null, plain: result.text.split(/\r?\n/), detected: detectSongLanguage(result.text) };
    default:
      return { timed: null, plain: null, detected: 'en' };
  }
}

export function createLyricsStore(deps: LyricsDependencies = defaultLyricsDependencies()): StoreApi<LyricsState> {
  return createStore<LyricsState>()((set, get, api) => {
    let request = 0;

    const languageFor = (song: string, detected: SongLanguage): SongLanguage => {
      const override = deps.overrides.get()[song];
      return isSongLanguage(override) ? override : detected;
    };

    const finish = (song: string, result: LyricsResult) => {
      const { timed, plain, detected } = finishResult(result);
      set({ song, status: 'ready', result, timed, plain, detected, lang: languageFor(song, detected) });
    };

    const start = (track: NowPlayingTrack, skipCache: boolean) => {
      const n = ++request;
      const song = songKey(track);
      set({ song, status: 'loading', result: null, timed: null, plain: null });

      const imported = deps.imports.get(song);
      if (imported !== null) return finish(song, { kind: 'synced', lrc: imported, origin: 'import' });
      if (track.source === 'demo') return finish(song, { kind: 'synced', lrc: deps.demoLrc(), origin: 'demo' });
      if (!skipCache) {
        const cached = deps.cache.get(song);
        if (cached) return finish(song, cached);
      }

      const query = { title: track.title, artist: track.artist, album: track.album, duration: track.duration };
      deps.lookup(query).then(
        (result) => {
          if (n !== request) return;
          deps.cache.put(song, result);
          finish(song, result);
        },
        () => {
          if (n === request) set({ status: 'error' });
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
    };
  });
}
