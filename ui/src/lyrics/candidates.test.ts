// @vitest-environment node
import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { testTrack } from '../player/testing';
import { playerStore } from '../player';
import { createCandidatesStore, followSongCandidates, type CandidatesState } from './candidates';
import { fieldSearch, freeTextSearch, lookupLyrics, SearchAnswers, type LrclibEndpoint } from './lrclib';
import type { LrclibRecord } from './pick';

/** What the local library saw: each request's path and query, and whether the client hung up before the answer. */
interface Seen {
  url: string;
  dropped: boolean;
}

const record = (id: number, trackName: string, synced: boolean): LrclibRecord => ({
  id,
  trackName,
  artistName: 'Artist',
  albumName: `Album ${id}`,
  duration: 200,
  syncedLyrics: synced ? `[00:01.00]${trackName} line` : null,
  plainLyrics: `${trackName} line`,
});

let server: Server;
let endpoint: LrclibEndpoint;
let seen: Seen[];

beforeAll(async () => {
  server = createServer((req: IncomingMessage, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const entry: Seen = { url: `${url.pathname}${url.search}`, dropped: false };
    seen.push(entry);
    res.on('close', () => {
      if (!res.writableFinished) entry.dropped = true;
    });
    const q = url.searchParams.get('q') ?? '';
    const answer = () => {
      if (res.destroyed) return;
      // "shapeless" gets one record where a list belongs.
      if (q === 'shapeless') return res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(record(9, 'x', true)));
      let body: LrclibRecord[];
      if (q === 'many') body = Array.from({ length: 25 }, (_, i) => record(100 + i, `Many ${i}`, true));
      else if (q !== '') body = [record(50, q, true)];
      else body = [record(1, 'Song', true), record(2, 'Song (Live)', false)];
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(body));
    };
    // "slow" is held long enough for the next keystroke to cancel it.
    if (q === 'slow') setTimeout(answer, 400);
    else answer();
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  endpoint = { base: `http://127.0.0.1:${(server.address() as AddressInfo).port}/api`, makerUrl: 'https://cantora.test' };
});

afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

beforeEach(() => {
  seen = [];
});

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(store: { getState(): CandidatesState }, test: (s: CandidatesState) => boolean) {
  for (let i = 0; i < 200 && !test(store.getState()); i++) await wait(10);
  expect(test(store.getState())).toBe(true);
}

function storeWith(answers: SearchAnswers) {
  return createCandidatesStore({
    fieldSearch: (query) => fieldSearch(query, fetch, endpoint, answers),
    freeText: (text, signal) => freeTextSearch(text, signal, fetch, endpoint),
    debounceMs: 60,
  });
}

describe('the candidate list against a local library', () => {
  it('answers the track and artist search from the lookup that just asked it; another song asks anew; a retried lookup asks again', async () => {
    const answers = new SearchAnswers();
    const track = testTrack({ title: 'Song (feat. Guest)', album: '' });
    await lookupLyrics({ title: track.title, artist: track.artist, album: '', duration: track.duration }, fetch, endpoint, answers);
    expect(seen.map((s) => s.url)).toEqual(['/api/search?track_name=Song&artist_name=Artist']);

    const store = storeWith(answers);
    store.getState().open(track);
    await until(store, (s) => s.field.status === 'ready');
    expect(store.getState().field.records.map((r) => r.id)).toEqual([1, 2]);
    expect(seen).toHaveLength(1);

    store.getState().open(testTrack({ title: 'Other', trackId: 'other' }));
    await until(store, (s) => s.field.status === 'ready');
    expect(seen.map((s) => s.url).slice(1)).toEqual(['/api/search?track_name=Other&artist_name=Artist']);

    await lookupLyrics({ title: track.title, artist: track.artist, album: '', duration: track.duration }, fetch, endpoint, answers);
    expect(seen).toHaveLength(3);
  });

  it('searches free text once typing pauses, cancels the search still running when the text changes, and keeps 20', async () => {
    const store = storeWith(new SearchAnswers());
    store.getState().setText('m');
    store.getState().setText('mo');
    store.getState().setText('slow');
    expect(store.getState().found.status).toBe('loading');
    await wait(150);
    expect(seen.map((s) => s.url)).toEqual(['/api/search?q=slow']);

    store.getState().setText('many');
    await until(store, (s) => s.found.status === 'ready');
    expect(store.getState().found.records).toHaveLength(20);
    expect(store.getState().found.records[0].trackName).toBe('Many 0');
    await wait(400);
    expect(seen.map((s) => s.url)).toEqual(['/api/search?q=slow', '/api/search?q=many']);
    expect(seen[0].dropped).toBe(true);
    expect(store.getState().found.records[0].trackName).toBe('Many 0');
  });

  it('forgets the typed text on close and cancels the pending search', async () => {
    const store = storeWith(new SearchAnswers());
    store.getState().setText('morning');
    store.getState().close();
    await wait(150);
    expect(seen).toEqual([]);
    expect(store.getState()).toMatchObject({ text: '', found: { status: 'idle', records: [] } });
  });

  it('shows the failed state when the library is unreachable', async () => {
    const store = createCandidatesStore({
      fieldSearch: (query) => fieldSearch(query, fetch, { ...endpoint, base: 'http://127.0.0.1:1/api' }, new SearchAnswers()),
      freeText: (text, signal) => freeTextSearch(text, signal, fetch, { ...endpoint, base: 'http://127.0.0.1:1/api' }),
      debounceMs: 10,
    });
    store.getState().open(testTrack());
    store.getState().setText('x');
    await until(store, (s) => s.field.status === 'error' && s.found.status === 'error');
    expect(store.getState().found.unreadable).toBeFalsy();
  });

  it('tells an answer it cannot understand apart from an unreachable library', async () => {
    const store = createCandidatesStore({
      fieldSearch: (query) => fieldSearch(query, fetch, endpoint, new SearchAnswers()),
      freeText: (text, signal) => freeTextSearch(text, signal, fetch, endpoint),
      debounceMs: 10,
    });
    store.getState().setText('shapeless');
    await until(store, (s) => s.found.status === 'error');
    expect(store.getState().found).toEqual({ status: 'error', records: [], unreadable: true });
  });

  it('relists for the new song while open, and not at all once closed', async () => {
    const store = storeWith(new SearchAnswers());
    const stop = followSongCandidates(store);
    const play = (title: string) =>
      playerStore.getState().applyReport({ track: testTrack({ title, trackId: title }), denied: [], supported: true }, performance.now());
    play('First');
    store.getState().open(playerStore.getState().track!);
    await until(store, (s) => s.field.status === 'ready');
    play('Second');
    await until(store, (s) => s.field.status === 'ready' && s.song === 'second|artist|200');
    store.getState().close();
    play('Third');
    await wait(50);
    stop();
    expect(seen.map((s) => s.url)).toEqual([
      '/api/search?track_name=First&artist_name=Artist',
      '/api/search?track_name=Second&artist_name=Artist',
    ]);
  });
});
