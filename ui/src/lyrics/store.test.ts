// @vitest-environment node
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { beforeEach, describe, expect, it } from 'vitest';
import { testTrack } from '../player/testing';
import { MAX_LYRIC_LINES } from './limits';
import { LrclibError, lookupLyrics } from './lrclib';
import { toLyricsResult, type TrackQuery } from './pick';
import type { LyricsResult } from './result';
import { prepareSoonOrLater } from './offThread';
import { createLyricsStore, type LanguageOverrides, type LyricsDependencies } from './store';
import type { LrclibRecord } from './pick';
import { candidateFromRecord, type LyricsCandidate, type LyricsPick } from './source';
import { NO_LOCAL_LYRICS, parseLocalAnswer } from './local';
import { chosenRecordKey, ImportsMap, LyricsCache, LYRICS_CACHE_KEY, MADE_KEY, PINS_KEY, PinsMap, type KeyValueStorage } from './storedMaps';

class MemoryStorage implements KeyValueStorage {
  data = new Map<string, string>();
  failWrites = false;
  getItem(key: string) {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    if (this.failWrites) throw new Error('QuotaExceededError');
    this.data.set(key, value);
  }
}

/** Lookups that answer when the test says so. */
class PendingLookups {
  queries: TrackQuery[] = [];
  private waiting: { resolve(r: LyricsResult): void; reject(e: unknown): void }[] = [];
  lookup = (query: TrackQuery) => {
    this.queries.push(query);
    return new Promise<LyricsResult>((resolve, reject) => this.waiting.push({ resolve, reject }));
  };
  answer(index: number, result: LyricsResult) {
    this.waiting[index].resolve(result);
  }
  fail(index: number, error: unknown = new Error('LRCLIB 500')) {
    this.waiting[index].reject(error);
  }
}

class Overrides implements LanguageOverrides {
  map: Record<string, string> = {};
  private listeners = new Set<() => void>();
  get = () => this.map;
  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
  set(song: string, code?: string) {
    const next = { ...this.map };
    if (code) next[song] = code;
    else delete next[song];
    this.map = next;
    for (const l of this.listeners) l();
  }
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

const KEY = 'song|artist|200';
const SYNCED: LyricsResult = { kind: 'synced', lrc: '[00:01.00]hello there\n[00:03.00]you and me', origin: 'lrclib', ref: 9 };
const DEMO_LRC = '[ti:焼きたての朝]\n[00:02.00]目覚ましが鳴っても まだ夢の続き\n[00:08.00]焼きたてのパンに 君の名前を書いた\n';

/** The library's records by id, as `/get/{id}` answers them; `down` makes every fetch fail. */
class Records {
  byId = new Map<number, LrclibRecord>();
  asked: number[] = [];
  down = false;
  fetch = async (id: number) => {
    this.asked.push(id);
    if (this.down) throw new Error('LRCLIB 503');
    return this.byId.get(id) ?? null;
  };
}

let storage: MemoryStorage;
let records: Records;
let lookups: PendingLookups;
let overrides: Overrides;
let clock: number;

function deps(over: Partial<LyricsDependencies> = {}): LyricsDependencies {
  return {
    lookup: lookups.lookup,
    cache: new LyricsCache(() => storage, () => clock++),
    imports: new ImportsMap(() => storage),
    made: new ImportsMap(() => storage, MADE_KEY),
    pins: new PinsMap(() => storage),
    fetchRecord: records.fetch,
    local: () => NO_LOCAL_LYRICS,
    overrides,
    demoLrc: () => DEMO_LRC,
    prepare: prepareSoonOrLater,
    ...over,
  };
}

function storedCache(): Record<string, { r: LyricsResult; at: number }> {
  return JSON.parse(storage.getItem(LYRICS_CACHE_KEY) ?? '{}');
}

beforeEach(() => {
  storage = new MemoryStorage();
  records = new Records();
  lookups = new PendingLookups();
  overrides = new Overrides();
  clock = 1_000;
});

describe('lyrics store loading', () => {
  it('starts idle and loads from LRCLIB into timed lines, then caches', async () => {
    const store = createLyricsStore(deps());
    expect(store.getState()).toMatchObject({ song: null, status: 'idle', detected: 'ja', lang: 'ja' });

    store.getState().load(testTrack());
    expect(store.getState()).toMatchObject({ song: KEY, status: 'loading', result: null, timed: null });
    expect(lookups.queries).toEqual([{ title: 'Song', artist: 'Artist', album: 'Album', duration: 200 }]);

    lookups.answer(0, SYNCED);
    await flush();
    const state = store.getState();
    expect(state).toMatchObject({ song: KEY, status: 'ready', result: SYNCED, plain: null, detected: 'en', lang: 'en' });
    expect(state.timed?.map((l) => l.text)).toEqual(['hello there', 'you and me']);
    expect(storedCache()[KEY].r).toEqual(SYNCED);
  });

  it('does not repeat a load for the song loading, but loads again after an error', async () => {
    const store = createLyricsStore(deps());
    store.getState().load(testTrack());
    store.getState().load(testTrack({ source: 'music', trackId: 'other' }));
    expect(lookups.queries).toHaveLength(1);

    lookups.fail(0);
    await flush();
    expect(store.getState()).toMatchObject({ song: KEY, status: 'error' });
    expect(storedCache()).toEqual({});

    store.getState().load(testTrack());
    expect(lookups.queries).toHaveLength(2);
  });

  it('keeps only the newest load: the old song answer is neither shown nor cached', async () => {
    const store = createLyricsStore(deps());
    store.getState().load(testTrack({ title: 'First' }));
    store.getState().load(testTrack({ title: 'Second' }));
    lookups.answer(0, SYNCED);
    await flush();
    expect(store.getState()).toMatchObject({ song: 'second|artist|200', status: 'loading' });
    expect(storedCache()).toEqual({});

    lookups.answer(1, { kind: 'none' });
    await flush();
    expect(store.getState()).toMatchObject({ song: 'second|artist|200', status: 'ready', result: { kind: 'none' } });
    expect(Object.keys(storedCache())).toEqual(['second|artist|200']);
  });

  it('ignores a stale failure', async () => {
    const store = createLyricsStore(deps());
    store.getState().load(testTrack({ title: 'First' }));
    store.getState().load(testTrack({ title: 'Second' }));
    lookups.fail(0);
    await flush();
    expect(store.getState().status).toBe('loading');
  });

  it('shows a cached "none" without a request, and retry asks again and replaces it', async () => {
    storage.setItem(LYRICS_CACHE_KEY, JSON.stringify({ [KEY]: { r: { kind: 'none' }, at: 5 } }));
    const store = createLyricsStore(deps());
    store.getState().load(testTrack());
    expect(store.getState()).toMatchObject({ status: 'ready', result: { kind: 'none' }, detected: 'en' });
    expect(lookups.queries).toEqual([]);

    store.getState().retry(testTrack());
    expect(store.getState().status).toBe('loading');
    lookups.answer(0, SYNCED);
    await flush();
    expect(store.getState().result).toEqual(SYNCED);
    expect(storedCache()[KEY]).toEqual({ r: SYNCED, at: 1000 });
  });

  it('gives the demo song its own lyrics without touching cache or LRCLIB', () => {
    const store = createLyricsStore(deps());
    const demo = testTrack({ source: 'demo', trackId: 'demo', title: '焼きたての朝', artist: 'ミルクパン楽団', duration: 50 });
    store.getState().load(demo);
    expect(store.getState()).toMatchObject({ status: 'ready', result: { kind: 'synced', origin: 'demo', lrc: DEMO_LRC }, detected: 'ja' });
    expect(store.getState().timed).toHaveLength(2);
    store.getState().retry(demo);
    expect(store.getState().result).toMatchObject({ origin: 'demo' });
    expect(lookups.queries).toEqual([]);
    expect(storage.data.size).toBe(0);
  });

  it('detects a plain result from the whole text and sets "en" for instrumental', async () => {
    const store = createLyricsStore(deps());
    store.getState().load(testTrack({ title: 'Plain' }));
    lookups.answer(0, { kind: 'plain', text: 'Я тебя\r\n\r\nлюблю', origin: 'lrclib', ref: 1 });
    await flush();
    expect(store.getState()).toMatchObject({ plain: ['Я тебя', '', 'люблю'], timed: null, detected: 'ru', lang: 'ru' });

    store.getState().load(testTrack({ title: 'Quiet' }));
    lookups.answer(1, { kind: 'instrumental' });
    await flush();
    expect(store.getState()).toMatchObject({ plain: null, timed: null, detected: 'en' });
  });
});

describe('lyrics store imports', () => {
  const IMPORT = '[00:01.00]わたしの歌\n[00:04.00]きみの歌';

  it('applies an import to the song whichever player plays it, also on retry', () => {
    const store = createLyricsStore(deps());
    store.getState().importLrc(testTrack(), IMPORT);
    expect(store.getState()).toMatchObject({ status: 'ready', result: { kind: 'synced', origin: 'import', lrc: IMPORT }, detected: 'ja' });

    const later = createLyricsStore(deps());
    later.getState().load(testTrack({ source: 'music', trackId: 'apple' }));
    expect(later.getState().result).toMatchObject({ origin: 'import' });
    later.getState().retry(testTrack());
    expect(later.getState().result).toMatchObject({ origin: 'import' });
    expect(lookups.queries).toEqual([]);
  });

  it('falls back to the cache after clearImport, else to LRCLIB', async () => {
    storage.setItem(LYRICS_CACHE_KEY, JSON.stringify({ [KEY]: { r: SYNCED, at: 5 } }));
    const store = createLyricsStore(deps());
    store.getState().importLrc(testTrack(), IMPORT);
    store.getState().clearImport(testTrack());
    expect(store.getState().result).toEqual(SYNCED);

    store.getState().importLrc(testTrack({ title: 'New' }), IMPORT);
    store.getState().clearImport(testTrack({ title: 'New' }));
    expect(store.getState().status).toBe('loading');
    expect(lookups.queries.map((q) => q.title)).toEqual(['New']);
  });

  it('answers whether an import was stored', () => {
    const store = createLyricsStore(deps());
    expect(store.getState().importLrc(testTrack(), IMPORT)).toBe(true);
    storage.failWrites = true;
    expect(store.getState().importLrc(testTrack({ title: 'Other' }), IMPORT)).toBe(false);
  });

  it('keeps an import for this run when storage refuses the write', () => {
    storage.failWrites = true;
    const store = createLyricsStore(deps());
    expect(store.getState().importLrc(testTrack(), IMPORT)).toBe(false);
    store.getState().retry(testTrack());
    expect(store.getState().result).toMatchObject({ origin: 'import' });
  });

  it('puts a timing the user made above the library and their choice, below an import, and gives it back', async () => {
    const MADE = '[00:02.00]made by tapping';
    storage.setItem(LYRICS_CACHE_KEY, JSON.stringify({ [KEY]: { r: SYNCED, at: 5 } }));
    const store = createLyricsStore(deps());
    store.getState().load(testTrack());
    expect(store.getState().result).toEqual(SYNCED);
    store.getState().pin(testTrack(), candidateFromRecord({ id: 3, trackName: 'Song', syncedLyrics: '[00:01.00]pinned' })!);

    expect(store.getState().keepMadeTiming(testTrack(), MADE)).toBe(true);
    expect(store.getState().result).toEqual({ kind: 'synced', lrc: MADE, origin: 'made' });
    expect(store.getState().timed?.map((l) => l.text)).toEqual(['made by tapping']);
    // Kept across a restart, whichever player plays the song.
    const later = createLyricsStore(deps());
    later.getState().load(testTrack({ source: 'music', trackId: 'apple' }));
    expect(later.getState().result).toMatchObject({ origin: 'made' });

    later.getState().importLrc(testTrack(), IMPORT);
    expect(later.getState().result).toMatchObject({ origin: 'import' });
    later.getState().clearImport(testTrack());
    expect(later.getState().result).toMatchObject({ origin: 'made' });

    later.getState().removeMadeTiming(testTrack());
    await flush();
    expect(later.getState().result).toMatchObject({ origin: 'lrclib', lrc: '[00:01.00]pinned' });
    expect(JSON.parse(storage.getItem(MADE_KEY) ?? '{}')).toEqual({});
  });

  it('shows an import without timed lines as ready with no lines', () => {
    const store = createLyricsStore(deps());
    store.getState().importLrc(testTrack(), '[ti:nothing]');
    expect(store.getState()).toMatchObject({ status: 'ready', timed: [] });
  });
});

describe('lyrics store languages', () => {
  it('follows overrides at once and restores the detection when cleared', () => {
    const store = createLyricsStore(deps());
    store.getState().importLrc(testTrack(), '[00:01.00]you and me');
    expect(store.getState().lang).toBe('en');
    overrides.set(KEY, 'fr');
    expect(store.getState()).toMatchObject({ lang: 'fr', detected: 'en' });
    overrides.set('other|song|1', 'ko');
    expect(store.getState().lang).toBe('fr');
    overrides.set(KEY);
    expect(store.getState().lang).toBe('en');
  });

  it('applies an override chosen during loading when the load finishes', async () => {
    const store = createLyricsStore(deps());
    store.getState().load(testTrack());
    overrides.set(KEY, 'de');
    lookups.answer(0, SYNCED);
    await flush();
    expect(store.getState()).toMatchObject({ detected: 'en', lang: 'de' });
  });
});

describe('lyrics cache', () => {
  it('evicts the song stored earliest when the 151st is stored, even if it was read a moment ago', () => {
    const cache = new LyricsCache(() => storage, () => clock++);
    for (let i = 0; i < 150; i++) cache.put(`song ${i}`, { kind: 'none' });
    expect(cache.get('song 0')).toEqual({ kind: 'none' });
    cache.put('song 150', { kind: 'instrumental' });
    expect(Object.keys(storedCache())).toHaveLength(150);
    expect(cache.get('song 0')).toBeNull();
    expect(cache.get('song 1')).toEqual({ kind: 'none' });
    expect(cache.get('song 150')).toEqual({ kind: 'instrumental' });
  });

  it('makes a re-stored song the newest, also with equal time stamps', () => {
    const cache = new LyricsCache(() => storage, () => 7);
    for (let i = 0; i < 150; i++) cache.put(`song ${i}`, { kind: 'none' });
    cache.put('song 0', { kind: 'none' });
    cache.put('song 150', { kind: 'none' });
    expect(cache.get('song 0')).not.toBeNull();
    expect(cache.get('song 1')).toBeNull();
  });

  it.each<[string, () => KeyValueStorage | null]>([
    ['invalid JSON', () => ({ getItem: () => '{oops', setItem: () => undefined })],
    ['a non-object record', () => ({ getItem: () => '[1,2]', setItem: () => undefined })],
    ['a throwing storage', () => ({ getItem: () => { throw new Error('SecurityError'); }, setItem: () => { throw new Error('SecurityError'); } })],
    ['no storage at all', () => null],
  ])('counts %s as empty and drops failed writes', (_name, broken) => {
    const cache = new LyricsCache(broken);
    expect(cache.get(KEY)).toBeNull();
    expect(() => cache.put(KEY, { kind: 'none' })).not.toThrow();
    const store = createLyricsStore(deps({ cache, imports: new ImportsMap(broken) }));
    store.getState().load(testTrack({ source: 'demo' }));
    expect(store.getState().status).toBe('ready');
  });

  it('ignores a malformed cache entry', () => {
    storage.setItem(LYRICS_CACHE_KEY, JSON.stringify({ [KEY]: { r: { kind: 'weird' }, at: 1 } }));
    const store = createLyricsStore(deps());
    store.getState().load(testTrack());
    expect(lookups.queries).toHaveLength(1);
  });
});

describe('lyrics store with a real LRCLIB lookup', () => {
  it('loads through an injected fetch against a local server', async () => {
    const paths: string[] = [];
    const server = createServer((req, res) => {
      paths.push(req.url ?? '');
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify({ id: 4, trackName: 'Song', duration: 200, syncedLyrics: '[00:05.00]la la la', instrumental: false }));
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/api`;
    try {
      const store = createLyricsStore(deps({ lookup: (q) => lookupLyrics(q, fetch, { base, makerUrl: 'https://m' }) }));
      store.getState().load(testTrack());
      await new Promise<void>((resolve) => {
        const stop = store.subscribe((state) => {
          if (state.status === 'loading') return;
          stop();
          resolve();
        });
      });
      expect(paths).toEqual(['/api/get?track_name=Song&artist_name=Artist&album_name=Album&duration=200']);
      expect(store.getState().timed).toEqual([{ start: 5, end: expect.any(Number), text: 'la la la', segs: expect.any(Array) }]);
      expect(new LyricsCache(() => storage).get(KEY)).toMatchObject({ kind: 'synced', ref: 4 });
    } finally {
      await new Promise((resolve) => server.close(resolve));
    }
  });
});

describe('a chosen library record', () => {
  const AUTOMATIC: LyricsResult = { kind: 'synced', lrc: '[00:01.00]automatic line', origin: 'lrclib', ref: 1 };
  const LIVE: LrclibRecord = { id: 2, trackName: 'Song (Live)', duration: 204, syncedLyrics: '[00:02.00]live line', plainLyrics: 'live line' };
  const PLAIN: LrclibRecord = { id: 3, trackName: 'Song', duration: 201, syncedLyrics: null, plainLyrics: 'plain one\nplain two' };
  const firstText = (store: ReturnType<typeof createLyricsStore>) => store.getState().timed?.[0]?.text ?? store.getState().plain?.[0];

  const pick = (id: number): LyricsPick => ({ source: 'lrclib', id: String(id) });
  const candidate = (record: LrclibRecord): LyricsCandidate => candidateFromRecord(record)!;
  const forgetChosenRecord = () => {
    const cache = storedCache();
    delete cache[chosenRecordKey(pick(2))];
    storage.setItem(LYRICS_CACHE_KEY, JSON.stringify(cache));
  };

  async function loadedStore() {
    const store = createLyricsStore(deps());
    store.getState().load(testTrack());
    lookups.answer(0, AUTOMATIC);
    await flush();
    return store;
  }

  it('shows at once when chosen, is stored by id, and the automatic match comes back on unpin from the cache', async () => {
    const store = await loadedStore();
    expect(store.getState()).toMatchObject({ pinned: null, shown: pick(1) });

    store.getState().pin(testTrack(), candidate(LIVE));
    expect(store.getState()).toMatchObject({ status: 'ready', pinned: pick(2), shown: pick(2), pinFailed: false });
    expect(firstText(store)).toBe('live line');
    expect(JSON.parse(storage.getItem(PINS_KEY)!)).toEqual({ [KEY]: pick(2) });

    store.getState().pin(testTrack(), candidate(PLAIN));
    expect(store.getState()).toMatchObject({ pinned: pick(3), shown: pick(3), result: { kind: 'plain', ref: 3 } });

    store.getState().unpin(testTrack());
    expect(store.getState()).toMatchObject({ status: 'ready', pinned: null, shown: pick(1), result: AUTOMATIC });
    expect(JSON.parse(storage.getItem(PINS_KEY)!)).toEqual({});
    expect(lookups.queries).toHaveLength(1);
    expect(records.asked).toEqual([]);
  });

  it('is kept in the lyrics cache, so a restart without the library shows it and asks nothing', async () => {
    (await loadedStore()).getState().pin(testTrack(), candidate(LIVE));
    records.down = true;

    const restarted = createLyricsStore(deps());
    restarted.getState().load(testTrack());
    expect(restarted.getState()).toMatchObject({ status: 'ready', pinned: pick(2), shown: pick(2), pinFailed: false });
    expect(firstText(restarted)).toBe('live line');
    expect(records.asked).toEqual([]);
    expect(lookups.queries).toHaveLength(1);
  });

  it('is fetched by id when the cache lost it, and kept there again', async () => {
    (await loadedStore()).getState().pin(testTrack(), candidate(LIVE));
    records.byId.set(2, LIVE);
    forgetChosenRecord();

    const restarted = createLyricsStore(deps());
    restarted.getState().load(testTrack());
    expect(restarted.getState().status).toBe('loading');
    await flush();
    expect(restarted.getState()).toMatchObject({ status: 'ready', pinned: pick(2), shown: pick(2), pinFailed: false });
    expect(records.asked).toEqual([2]);
    expect(storedCache()[chosenRecordKey(pick(2))]?.r).toMatchObject({ kind: 'synced', ref: 2 });
  });

  it('migrates a pin stored as a plain record id, without losing it', async () => {
    storage.setItem(PINS_KEY, JSON.stringify({ [KEY]: 2, 'other|song|100': 'junk' }));
    records.byId.set(2, LIVE);
    const store = createLyricsStore(deps());
    store.getState().load(testTrack());
    await flush();
    expect(store.getState()).toMatchObject({ status: 'ready', pinned: pick(2), shown: pick(2) });
    expect(JSON.parse(storage.getItem(PINS_KEY)!)).toEqual({ [KEY]: { source: 'lrclib', id: '2' } });
  });

  it('gives way to an import, and shows again when the import is removed', async () => {
    const store = await loadedStore();
    store.getState().pin(testTrack(), candidate(LIVE));
    store.getState().importLrc(testTrack(), '[00:00.50]my own line');
    expect(store.getState()).toMatchObject({ pinned: pick(2), shown: null, result: { origin: 'import' } });
    expect(firstText(store)).toBe('my own line');

    store.getState().clearImport(testTrack());
    expect(store.getState()).toMatchObject({ pinned: pick(2), shown: pick(2) });
    expect(firstText(store)).toBe('live line');
  });

  it.each([
    ['the library is unreachable', () => (records.down = true)],
    ['the library no longer has the record', () => records.byId.delete(2)],
  ])('falls back to the automatic match with a notice when %s, and the pin stays for the next try', async (_, breakIt) => {
    (await loadedStore()).getState().pin(testTrack(), candidate(LIVE));
    records.byId.set(2, LIVE);
    forgetChosenRecord();
    breakIt();

    const restarted = createLyricsStore(deps());
    restarted.getState().load(testTrack());
    await flush();
    expect(restarted.getState()).toMatchObject({ status: 'ready', pinned: pick(2), pinFailed: true, shown: pick(1), result: AUTOMATIC });
    expect(JSON.parse(storage.getItem(PINS_KEY)!)).toEqual({ [KEY]: pick(2) });

    records.down = false;
    records.byId.set(2, LIVE);
    restarted.getState().retry(testTrack());
    await flush();
    expect(restarted.getState()).toMatchObject({ pinned: pick(2), pinFailed: false, shown: pick(2) });
    expect(firstText(restarted)).toBe('live line');
  });

  it('ignores records without an id or without lyrics', async () => {
    const store = await loadedStore();
    expect(candidateFromRecord({ trackName: 'no id', syncedLyrics: '[00:01.00]x' })).toBeNull();
    expect(candidateFromRecord({ id: 7, trackName: 'empty', syncedLyrics: null, plainLyrics: null })).toBeNull();
    store.getState().pin(testTrack(), { ...candidate(LIVE), id: 'not a number' });
    expect(store.getState()).toMatchObject({ pinned: null, shown: pick(1) });
    expect(storage.getItem(PINS_KEY)).toBeNull();
  });
});

describe('lyrics beyond the limits and failures by kind', () => {
  const manyLines = (count: number) =>
    Array.from({ length: count }, (_, i) => `[${String(Math.floor(i / 60) % 100).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}.00]line ${i}`).join('\n');

  it('shows the first lines of a library record beyond the limits, says so, and caches only what it keeps', async () => {
    const store = createLyricsStore(deps());
    store.getState().load(testTrack());
    lookups.answer(0, toLyricsResult({ id: 4, syncedLyrics: manyLines(120_000) }));
    await expect.poll(() => store.getState().status).toBe('ready');
    const state = store.getState();
    expect(state).toMatchObject({ cut: true, shown: { source: 'lrclib', id: '4' } });
    expect(state.timed).toHaveLength(MAX_LYRIC_LINES);
    const cached = storedCache()[KEY].r;
    expect(cached).toMatchObject({ kind: 'synced', cut: true });
    expect(cached.kind === 'synced' && cached.lrc.split('\n')).toHaveLength(MAX_LYRIC_LINES);
  });

  it('prepares a long import after the call that loads it, keeps the newest load, and cuts it to the line limit', async () => {
    const store = createLyricsStore(deps());
    store.getState().importLrc(testTrack(), manyLines(19_000));
    expect(store.getState()).toMatchObject({ song: KEY, status: 'loading' });
    await expect.poll(() => store.getState().status).toBe('ready');
    expect(store.getState()).toMatchObject({ cut: true, result: { origin: 'import' } });
    expect(store.getState().timed).toHaveLength(MAX_LYRIC_LINES);

    // A song change while a long text is prepared: the old song's lines never show.
    store.getState().importLrc(testTrack(), manyLines(5000));
    store.getState().load(testTrack({ title: 'Other' }));
    lookups.answer(0, SYNCED);
    await expect.poll(() => store.getState().status).toBe('ready');
    await flush();
    expect(store.getState()).toMatchObject({ song: 'other|artist|200', cut: false });
    expect(store.getState().timed?.map((l) => l.text)).toEqual(['hello there', 'you and me']);
  });

  it('shows a short import within the call, whole', () => {
    const store = createLyricsStore(deps());
    store.getState().importLrc(testTrack(), manyLines(80));
    expect(store.getState()).toMatchObject({ status: 'ready', cut: false });
    expect(store.getState().timed).toHaveLength(80);
  });

  it.each<[string, unknown, string]>([
    ['an answer that is not understood', new LrclibError('LRCLIB answer is not a list', 'format'), 'unreadable'],
    ['an unreachable library', new LrclibError('connection refused', 'network'), 'unreachable'],
    ['an error status', new LrclibError('LRCLIB 500', 'status', 500), 'unreachable'],
  ])('tells %s apart', async (_name, error, failure) => {
    const store = createLyricsStore(deps());
    store.getState().load(testTrack());
    lookups.fail(0, error);
    await flush();
    expect(store.getState()).toMatchObject({ status: 'error', failure });
    store.getState().retry(testTrack());
    expect(store.getState()).toMatchObject({ status: 'loading', failure: null });
  });
});

describe('where the lyrics come from', () => {
  type RawLocal = { source: 'file' | 'folder'; id: string; kind: 'synced' | 'plain'; text: string };
  const TAGS: RawLocal = { source: 'file', id: 'tags', kind: 'synced', text: '[00:01.00]tags line' };
  const BESIDE: RawLocal = { source: 'file', id: 'lrc', kind: 'synced', text: '[00:01.00]beside line' };
  const FOLDER: RawLocal = { source: 'folder', id: 'Artist - Song.lrc', kind: 'synced', text: '[00:01.00]folder line' };
  const TAGS_PLAIN: RawLocal = { source: 'file', id: 'tags', kind: 'plain', text: 'plain tag words' };
  const LIBRARY: LyricsResult = { kind: 'synced', lrc: '[00:01.00]library line', origin: 'lrclib', ref: 1 };
  const CHOSEN: LrclibRecord = { id: 2, trackName: 'Song (Live)', syncedLyrics: '[00:02.00]chosen line' };
  const FOLDER_PICK: LyricsPick = { source: 'folder', id: FOLDER.id };

  interface Setup {
    imported?: string;
    pin?: LyricsPick;
    local?: RawLocal[];
    library: LyricsResult | 'down';
  }

  async function shown(setup: Setup) {
    if (setup.imported) new ImportsMap(() => storage).set(KEY, setup.imported);
    if (setup.pin) new PinsMap(() => storage).set(KEY, setup.pin);
    records.byId.set(2, CHOSEN);
    const library = setup.library;
    const store = createLyricsStore(
      deps({
        lookup: () => (library === 'down' ? Promise.reject(new Error('LRCLIB 503')) : Promise.resolve(library)),
        local: (track) => Promise.resolve(parseLocalAnswer({ candidates: setup.local ?? [] }, track)),
      }),
    );
    store.getState().load(testTrack());
    await flush();
    await flush();
    const s = store.getState();
    const origin = s.result && (s.result.kind === 'synced' || s.result.kind === 'plain') ? s.result.origin : (s.result?.kind ?? s.status);
    return { origin, text: s.timed?.[0]?.text ?? s.plain?.[0] ?? null, pinFailed: s.pinFailed };
  }

  it.each<[string, Setup, string, string | null, boolean?]>([
    ['an import wins over everything', { imported: '[00:01.00]imported line', pin: { source: 'lrclib', id: '2' }, local: [TAGS], library: LIBRARY }, 'import', 'imported line'],
    ['a chosen library record wins over the song file', { pin: { source: 'lrclib', id: '2' }, local: [TAGS, FOLDER], library: LIBRARY }, 'lrclib', 'chosen line'],
    ['a chosen lyrics-folder file wins over the song file', { pin: FOLDER_PICK, local: [TAGS, FOLDER], library: LIBRARY }, 'folder', 'folder line'],
    ['the song file wins over the folder and the library', { local: [TAGS, FOLDER], library: LIBRARY }, 'file', 'tags line'],
    ['the .lrc beside the song wins over the folder', { local: [BESIDE, FOLDER], library: LIBRARY }, 'beside', 'beside line'],
    ['the lyrics folder wins over the library', { local: [FOLDER], library: LIBRARY }, 'folder', 'folder line'],
    ['the library comes last', { local: [], library: LIBRARY }, 'lrclib', 'library line'],
    ['synced library lyrics win over plain ones of the song file', { local: [TAGS_PLAIN], library: LIBRARY }, 'lrclib', 'library line'],
    ['plain lyrics of the song file stand in when the library has none', { local: [TAGS_PLAIN], library: { kind: 'none' } }, 'file', 'plain tag words'],
    ['plain lyrics of the song file stand in when the library is unreachable', { local: [TAGS_PLAIN], library: 'down' }, 'file', 'plain tag words'],
    ['the song file needs no library at all', { local: [TAGS], library: 'down' }, 'file', 'tags line'],
    ['a chosen file that is gone gives way to the next in line, with a notice', { pin: FOLDER_PICK, local: [TAGS], library: LIBRARY }, 'file', 'tags line', true],
    ['nothing of the user\u2019s own and no library is the error screen', { local: [], library: 'down' }, 'error', null],
  ])('%s', async (_, setup, origin, text, pinFailed = false) => {
    expect(await shown(setup)).toEqual({ origin, text, pinFailed });
  });

  it('shows a choice made on screen within the call, without reading the files again', async () => {
    let asked = 0;
    const store = createLyricsStore(
      deps({
        lookup: () => Promise.resolve(LIBRARY),
        local: (track) => {
          asked++;
          return Promise.resolve(parseLocalAnswer({ candidates: [TAGS, FOLDER] }, track));
        },
      }),
    );
    store.getState().load(testTrack());
    await flush();
    expect(store.getState()).toMatchObject({ status: 'ready', result: { origin: 'file' } });
    store.getState().pin(testTrack(), store.getState().local[1]);
    expect(store.getState()).toMatchObject({ status: 'ready', result: { origin: 'folder' }, shown: FOLDER_PICK });
    store.getState().unpin(testTrack());
    expect(store.getState()).toMatchObject({ status: 'ready', result: { origin: 'file' } });
    expect(asked).toBe(1);
    store.getState().reload(testTrack());
    expect(store.getState().status).toBe('loading');
    await flush();
    expect(asked).toBe(2);
  });

  it('reads the user\u2019s files again when the song starts again, and keeps the library\u2019s answer cached', async () => {
    let files: RawLocal[] = [];
    let asked = 0;
    let lookupsMade = 0;
    const store = createLyricsStore(
      deps({
        lookup: () => {
          lookupsMade++;
          return Promise.resolve<LyricsResult>({ kind: 'none' });
        },
        local: (track) => {
          asked++;
          return Promise.resolve(parseLocalAnswer({ candidates: files }, track));
        },
      }),
    );
    store.getState().load(testTrack());
    await flush();
    expect(store.getState()).toMatchObject({ status: 'ready', result: { kind: 'none' } });

    // Nothing new: nothing changes, and the library is not asked again.
    store.getState().refreshLocal(testTrack());
    await flush();
    expect(store.getState()).toMatchObject({ status: 'ready', result: { kind: 'none' } });

    // A file dropped into the lyrics folder meanwhile shows at once, without a loading screen.
    files = [FOLDER];
    const statuses: string[] = [];
    const stop = store.subscribe((s) => statuses.push(s.status));
    store.getState().refreshLocal(testTrack());
    await flush();
    stop();
    expect(store.getState()).toMatchObject({ status: 'ready', result: { origin: 'folder' }, shown: FOLDER_PICK });
    expect(statuses).not.toContain('loading');
    expect(asked).toBe(3);
    expect(lookupsMade).toBe(1);

    // Gone again: the cached library answer comes back.
    files = [];
    store.getState().refreshLocal(testTrack());
    await flush();
    expect(store.getState()).toMatchObject({ status: 'ready', result: { kind: 'none' }, local: [] });
    expect(lookupsMade).toBe(1);
  });

  it.each<[string, Partial<{ imported: string; made: string; pin: LyricsPick }>]>([
    ['an import holds', { imported: '[00:01.00]imported line' }],
    ['a timing the user made holds', { made: '[00:01.00]made line' }],
    ['a choice holds', { pin: { source: 'lrclib', id: '2' } }],
  ])('does not read the files again when %s', async (_, setup) => {
    if (setup.imported) new ImportsMap(() => storage).set(KEY, setup.imported);
    if (setup.made) new ImportsMap(() => storage, MADE_KEY).set(KEY, setup.made);
    if (setup.pin) new PinsMap(() => storage).set(KEY, setup.pin);
    records.byId.set(2, CHOSEN);
    let asked = 0;
    const store = createLyricsStore(
      deps({
        lookup: () => Promise.resolve(LIBRARY),
        local: (track) => {
          asked++;
          return Promise.resolve(parseLocalAnswer({ candidates: [TAGS] }, track));
        },
      }),
    );
    store.getState().load(testTrack());
    await flush();
    const before = store.getState().result;
    const readings = asked;
    store.getState().refreshLocal(testTrack());
    await flush();
    expect(asked).toBe(readings);
    expect(store.getState().result).toBe(before);
  });

  it('a newer load wins over a reading started by a refresh', async () => {
    let answer: (found: ReturnType<typeof parseLocalAnswer>) => void = () => undefined;
    let calls = 0;
    const store = createLyricsStore(
      deps({
        lookup: () => Promise.resolve(LIBRARY),
        local: (track) => {
          calls++;
          if (calls === 2) return new Promise((resolve) => (answer = resolve));
          return parseLocalAnswer({ candidates: [] }, track);
        },
      }),
    );
    store.getState().load(testTrack());
    await flush();
    store.getState().refreshLocal(testTrack());
    store.getState().load(testTrack({ title: 'Other Song' }));
    answer(parseLocalAnswer({ candidates: [TAGS] }, testTrack()));
    await flush();
    expect(store.getState()).toMatchObject({ song: 'other song|artist|200', result: { origin: 'lrclib' } });
  });

  it('lists the local candidates for the panel and marks the one shown', async () => {
    const store = createLyricsStore(deps({ local: (track) => parseLocalAnswer({ candidates: [TAGS, FOLDER] }, track) }));
    store.getState().load(testTrack());
    expect(store.getState().local.map((c) => c.id)).toEqual(['tags', FOLDER.id]);
    expect(store.getState().shown).toEqual({ source: 'file', id: 'tags' });

    store.getState().pin(testTrack(), store.getState().local[1]);
    expect(store.getState()).toMatchObject({ pinned: FOLDER_PICK, shown: FOLDER_PICK, result: { origin: 'folder' } });
    expect(JSON.parse(storage.getItem(PINS_KEY)!)).toEqual({ [KEY]: FOLDER_PICK });
    expect(lookups.queries).toHaveLength(0);
  });
});
