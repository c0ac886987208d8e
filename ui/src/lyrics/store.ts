import { createStore, type StoreApi } from 'zustand/vanilla';
import { inHost } from '../bridge';
import { DEMO_LRC, songKey, type NowPlayingTrack } from '../player';
import { isSongLanguage, type SongLanguage } from './language';
import { localLyrics, NO_LOCAL_LYRICS, type LocalCandidate, type LocalLyrics, type LocalProblem } from './local';
import { LrclibError, fetchRecord, lookupLyrics } from './lrclib';
import { prepareSoonOrLater, type PrepareLyrics } from './offThread';
import type { PreparedLyrics } from './prepare';
import { toLyricsResult, type LrclibRecord, type TrackQuery } from './pick';
import type { LyricsResult } from './result';
import { libraryId, libraryPick, samePick, type LyricsCandidate, type LyricsPick } from './source';
import { browserStorage, chosenRecordKey, ImportsMap, LyricsCache, MADE_KEY, PinsMap } from './storedMaps';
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
  /** The lyrics the user chose for this song, shown unless an import wins or they failed to load. */
  pinned: LyricsPick | null;
  /** The chosen lyrics could not be loaded this time, so the next in line are shown. */
  pinFailed: boolean;
  /** The candidate on screen, null for imports, the demo or an unknown record. */
  shown: LyricsPick | null;
  /** The user's own lyrics for this song (song file, beside it, lyrics folder), in order of precedence. */
  local: LocalCandidate[];
  /** Why a local source gave nothing this time. */
  localProblems: LocalProblem[];
  /** The lyrics on screen were cut to the line and size limits. */
  cut: boolean;
  /** Why the store is in "error"; null otherwise. */
  failure: LyricsFailure | null;

  /** Loads lyrics for a track unless they are loading or loaded already. */
  load(track: NowPlayingTrack): void;
  /** Loads again, skipping the cache. */
  retry(track: NowPlayingTrack): void;
  /** Loads again from every source (the user's files may have changed), the cache included. */
  reload(track: NowPlayingTrack): void;
  /**
   * The song starts again or its file changed: reads the user's own files again, unless an import or a choice
   * holds, and shows what they hold now without a loading screen; the library's answer comes from the cache.
   */
  refreshLocal(track: NowPlayingTrack): void;
  /** Keeps an imported LRC text for the track's song and loads it; answers false when it could not be stored. */
  importLrc(track: NowPlayingTrack, text: string): boolean;
  /** Forgets the track's import and loads what else there is. */
  clearImport(track: NowPlayingTrack): void;
  /** Keeps a timing the user made for the track's song and shows it; answers false when it could not be stored. */
  keepMadeTiming(track: NowPlayingTrack, lrc: string): boolean;
  /** Forgets the user's timing and loads what was there before it. */
  removeMadeTiming(track: NowPlayingTrack): void;
  /** Shows a candidate for the track's song at once and keeps it as the song's choice. */
  pin(track: NowPlayingTrack, candidate: LyricsCandidate): void;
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
  /** Timings made by tapping along: after an import, before everything else. */
  made: ImportsMap;
  pins: PinsMap;
  /** One library record by id, null when it is gone. */
  fetchRecord: (id: number) => Promise<LrclibRecord | null>;
  /** The user's own lyrics for a track; an answer at once when there is nothing to ask. */
  local: (track: NowPlayingTrack) => LocalLyrics | Promise<LocalLyrics>;
  overrides: LanguageOverrides;
  /** LRC text of the demo song. */
  demoLrc: () => string;
  /** Parses and times a text: at once when it is short, later (off this thread) when it is long. */
  prepare: PrepareLyrics;
}

const noOverrides: LanguageOverrides = { get: () => ({}), subscribe: () => () => undefined };

export function defaultLyricsDependencies(
  overrides: LanguageOverrides = noOverrides,
  lyricsFolder: () => string | null = () => null,
): LyricsDependencies {
  return {
    lookup: (query) => lookupLyrics(query),
    cache: new LyricsCache(),
    imports: new ImportsMap(),
    made: new ImportsMap(browserStorage, MADE_KEY),
    pins: new PinsMap(),
    fetchRecord: (id) => fetchRecord(id),
    local: (track) => (inHost ? localLyrics(track, lyricsFolder()) : NO_LOCAL_LYRICS),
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
    // Chosen records fetched or picked this run, by cache key: showing a choice again needs no request.
    const chosen = new Map<string, LyricsResult>();

    const languageFor = (song: string, detected: SongLanguage): SongLanguage => {
      const override = deps.overrides.get()[song];
      return isSongLanguage(override) ? override : detected;
    };

    const finish = (n: number, song: string, result: LyricsResult, shown: LyricsPick | null, pinFailed = false) => {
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
          shown,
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

    const pickOfCandidate = (c: LyricsPick): LyricsPick => ({ source: c.source, id: c.id });
    const pickOf = (result: LyricsResult): LyricsPick | null =>
      result.kind === 'synced' || result.kind === 'plain' ? libraryPick(result.ref) : null;

    // The library's automatic match; plain lyrics of the user's own stand in when it has no synced ones.
    const automatic = (n: number, track: NowPlayingTrack, song: string, skipCache: boolean, pinFailed: boolean, own?: LocalCandidate) => {
      const settle = (result: LyricsResult) => {
        if (own && result.kind !== 'synced') return finish(n, song, own.result, pickOfCandidate(own), pinFailed);
        finish(n, song, result, pickOf(result), pinFailed);
      };
      if (!skipCache) {
        const cached = deps.cache.get(song);
        if (cached) return settle(cached);
      }

      const query = { title: track.title, artist: track.artist, album: track.album, duration: track.duration };
      deps.lookup(query).then(
        (result) => {
          if (n !== request) return;
          deps.cache.put(song, result);
          settle(result);
        },
        (err: unknown) => {
          if (n !== request) return;
          if (own) finish(n, song, own.result, pickOfCandidate(own), pinFailed);
          else set({ status: 'error', pinFailed, failure: failureOf(err) });
        },
      );
    };

    // The user's synced lyrics come before the library's automatic match.
    const unpinned = (n: number, track: NowPlayingTrack, song: string, skipCache: boolean, pinFailed: boolean, local: LocalCandidate[]) => {
      const synced = local.find((c) => c.kind === 'synced');
      if (synced) return finish(n, song, synced.result, pickOfCandidate(synced), pinFailed);
      automatic(n, track, song, skipCache, pinFailed, local.find((c) => c.kind === 'plain'));
    };

    const fromPin = (n: number, track: NowPlayingTrack, song: string, skipCache: boolean, pinned: LyricsPick, local: LocalCandidate[]) => {
      const id = libraryId(pinned);
      if (id === null) {
        const own = local.find((c) => samePick(c, pinned));
        if (own) return finish(n, song, own.result, pinned);
        return unpinned(n, track, song, skipCache, true, local);
      }
      const key = chosenRecordKey(pinned);
      // Kept in the lyrics cache too, so a restart without a connection still shows the choice.
      const held = skipCache ? undefined : (chosen.get(key) ?? deps.cache.get(key) ?? undefined);
      if (held) return finish(n, song, held, pinned);
      // A choice that cannot be loaded now falls back to what comes next; the choice stays for the next load.
      deps.fetchRecord(id).then(
        (record) => {
          if (n !== request) return;
          const result = toLyricsResult(record);
          if (result.kind === 'none') return unpinned(n, track, song, false, true, local);
          chosen.set(key, result);
          deps.cache.put(key, result);
          finish(n, song, result, pinned);
        },
        () => {
          if (n === request) unpinned(n, track, song, false, true, local);
        },
      );
    };

    // The last answer about the user's own files, for the song it belongs to: a choice made on screen
    // shows at once instead of asking for the files again.
    let held: { song: string; found: LocalLyrics } | null = null;

    const withLocal = (n: number, track: NowPlayingTrack, song: string, skipCache: boolean, pinned: LyricsPick | null, ask: boolean) => {
      const go = (found: LocalLyrics) => {
        if (n !== request) return;
        held = { song, found };
        set({ local: found.candidates, localProblems: found.problems });
        if (pinned) fromPin(n, track, song, skipCache, pinned, found.candidates);
        else unpinned(n, track, song, skipCache, false, found.candidates);
      };
      if (!ask && held?.song === song) return go(held.found);
      let answer: LocalLyrics | Promise<LocalLyrics>;
      try {
        answer = deps.local(track);
      } catch {
        answer = NO_LOCAL_LYRICS;
      }
      if (answer instanceof Promise) answer.then(go, () => go(NO_LOCAL_LYRICS));
      else go(answer);
    };

    /** `ask`: read the user's files again (a new load); otherwise a choice on screen reuses what they held. */
    const start = (track: NowPlayingTrack, skipCache: boolean, ask = true) => {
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
        shown: null,
        local: [],
        localProblems: [],
        cut: false,
        failure: null,
      });

      const imported = deps.imports.get(song);
      if (imported !== null) return finish(n, song, { kind: 'synced', lrc: imported, origin: 'import' }, null);
      const made = deps.made.get(song);
      if (made !== null) return finish(n, song, { kind: 'synced', lrc: made, origin: 'made' }, null);
      if (track.source === 'demo') return finish(n, song, { kind: 'synced', lrc: deps.demoLrc(), origin: 'demo' }, null);
      withLocal(n, track, song, skipCache, pinned, ask);
    };

    // What an answer about the user's files holds, to tell whether it changed.
    const localContent = (found: LocalLyrics) =>
      JSON.stringify([
        found.candidates.map((c) => [c.source, c.id, c.result.kind === 'synced' ? c.result.lrc : c.result.kind === 'plain' ? c.result.text : '']),
        found.problems,
      ]);

    const refresh = (track: NowPlayingTrack) => {
      const song = songKey(track);
      const { song: current, status } = get();
      if (current !== song || status === 'error' || status === 'idle') return start(track, false);
      const userHolds = deps.imports.get(song) !== null || deps.made.get(song) !== null || deps.pins.get(song) !== null;
      if (track.source === 'demo' || userHolds) return;
      const asked = request;
      const go = (found: LocalLyrics) => {
        // A newer load reads the files itself.
        if (asked !== request) return;
        if (held?.song === song && localContent(held.found) === localContent(found)) return;
        const n = ++request;
        held = { song, found };
        set({ local: found.candidates, localProblems: found.problems });
        unpinned(n, track, song, false, false, found.candidates);
      };
      let answer: LocalLyrics | Promise<LocalLyrics>;
      try {
        answer = deps.local(track);
      } catch {
        return;
      }
      if (answer instanceof Promise) answer.then(go, () => undefined);
      else go(answer);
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
      shown: null,
      local: [],
      localProblems: [],
      cut: false,
      failure: null,

      load(track) {
        const { song, status } = get();
        if (song !== songKey(track) || status === 'error') start(track, false);
      },
      retry(track) {
        start(track, true);
      },
      reload(track) {
        start(track, false);
      },
      refreshLocal(track) {
        refresh(track);
      },
      importLrc(track, text) {
        const saved = deps.imports.set(songKey(track), text);
        start(track, false);
        return saved;
      },
      clearImport(track) {
        deps.imports.remove(songKey(track));
        start(track, false, false);
      },
      keepMadeTiming(track, lrc) {
        const saved = deps.made.set(songKey(track), lrc);
        start(track, false, false);
        return saved;
      },
      removeMadeTiming(track) {
        deps.made.remove(songKey(track));
        start(track, false, false);
      },
      pin(track, candidate) {
        const result = candidate.result;
        if (result.kind === 'none') return;
        const pick: LyricsPick = { source: candidate.source, id: candidate.id };
        if (libraryId(pick) !== null) {
          chosen.set(chosenRecordKey(pick), result);
          deps.cache.put(chosenRecordKey(pick), result);
        } else if (pick.source === 'lrclib') {
          return;
        }
        deps.pins.set(songKey(track), pick);
        start(track, false, false);
      },
      unpin(track) {
        deps.pins.remove(songKey(track));
        start(track, false, false);
      },
    };
  });
}
