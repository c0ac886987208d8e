// @vitest-environment node
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { MAX_LYRIC_LINES } from './limits';
import { parseLrc } from './lrc';
import { LrclibError, MAX_ANSWER_BYTES, fetchRecord, lookupLyrics, requestUrl, type LrclibEndpoint } from './lrclib';
import type { TrackQuery } from './pick';

interface Answer {
  status: number;
  body?: unknown;
  raw?: string;
  /** Sent one after another without a length, as a stream of unknown size. */
  chunks?: string[];
}

/** A stand-in LRCLIB on 127.0.0.1: answers are queued per path, requests are recorded. */
class FakeLrclib {
  readonly requests: { url: string; headers: IncomingHttpHeaders }[] = [];
  private answers = new Map<string, Answer[]>();
  private server: Server = createServer((req, res) => {
    this.requests.push({ url: req.url ?? '', headers: req.headers });
    const path = (req.url ?? '').split('?')[0];
    const answer = this.answers.get(path)?.shift() ?? { status: 404, body: { message: 'not found' } };
    res.writeHead(answer.status, { 'content-type': 'application/json' });
    if (answer.chunks) {
      answer.chunks.forEach((chunk) => res.write(chunk));
      res.end();
      return;
    }
    res.end(answer.raw ?? JSON.stringify(answer.body ?? null));
  });

  async start(): Promise<string> {
    await new Promise<void>((resolve) => this.server.listen(0, '127.0.0.1', resolve));
    return `http://127.0.0.1:${(this.server.address() as AddressInfo).port}/api`;
  }

  stop(): Promise<void> {
    return new Promise((resolve) => this.server.close(() => resolve()));
  }

  reset(): void {
    this.requests.length = 0;
    this.answers.clear();
  }

  answer(path: string, ...answers: Answer[]): void {
    this.answers.set(path, [...(this.answers.get(path) ?? []), ...answers]);
  }

  paths(): string[] {
    return this.requests.map((r) => r.url);
  }
}

const lrclib = new FakeLrclib();
let endpoint: LrclibEndpoint;

beforeAll(async () => {
  endpoint = { base: await lrclib.start(), makerUrl: 'https://maker.example' };
});
afterAll(() => lrclib.stop());
beforeEach(() => lrclib.reset());

const track: TrackQuery = { title: 'Song (feat. B)', artist: 'A feat. B', album: 'Album One', duration: 215.6 };
const synced = (id: number, extra = {}) => ({ id, trackName: 'Song', duration: 216, syncedLyrics: '[00:01.00]hi', ...extra });
const plainOnly = (id: number) => ({ id, trackName: 'Song', duration: 216, syncedLyrics: null, plainLyrics: 'hi' });

const lookup = (query: TrackQuery = track) => lookupLyrics(query, fetch, endpoint);

describe('lookupLyrics', () => {
  it('sends the exact match with the rounded duration, form encoding and the client header', async () => {
    lrclib.answer('/api/get', { status: 200, body: synced(11) });
    await expect(lookup()).resolves.toEqual({ kind: 'synced', lrc: '[00:01.00]hi', origin: 'lrclib', ref: 11 });
    expect(lrclib.paths()).toEqual([
      '/api/get?track_name=Song+%28feat.+B%29&artist_name=A+feat.+B&album_name=Album+One&duration=216',
    ]);
    expect(lrclib.requests[0].headers['lrclib-client']).toBe('Cantora/0.1.0 (https://maker.example)');
  });

  it('returns an instrumental exact match without searching', async () => {
    lrclib.answer('/api/get', { status: 200, body: { id: 3, trackName: 'Song', duration: 216, instrumental: true } });
    await expect(lookup()).resolves.toEqual({ kind: 'instrumental' });
    expect(lrclib.requests).toHaveLength(1);
  });

  it.each<[string, Partial<TrackQuery>]>([
    ['no album', { album: '' }],
    ['an unknown duration', { duration: 0 }],
  ])('skips the exact match for a track with %s', async (_name, change) => {
    lrclib.answer('/api/search', { status: 200, body: [synced(5)] });
    await expect(lookup({ ...track, ...change })).resolves.toMatchObject({ kind: 'synced', ref: 5 });
    expect(lrclib.paths()).toEqual(['/api/search?track_name=Song&artist_name=A']);
  });

  it('passes over a plain-only exact match and gives none when both searches find nothing', async () => {
    lrclib.answer('/api/get', { status: 200, body: plainOnly(1) });
    lrclib.answer('/api/search', { status: 200, body: [] }, { status: 404 });
    await expect(lookup()).resolves.toEqual({ kind: 'none' });
    expect(lrclib.paths()).toEqual([
      expect.stringMatching(/^\/api\/get\?/),
      '/api/search?track_name=Song&artist_name=A',
      '/api/search?q=Song+A',
    ]);
  });

  it('prefers a synced free-text hit over a plain field-search hit', async () => {
    lrclib.answer('/api/search', { status: 200, body: [plainOnly(1)] }, { status: 200, body: [synced(2)] });
    await expect(lookup()).resolves.toMatchObject({ kind: 'synced', ref: 2 });
  });

  it('falls back to the field-search record when the free-text hit is plain too', async () => {
    lrclib.answer('/api/search', { status: 200, body: [plainOnly(1)] }, { status: 200, body: [plainOnly(2)] });
    await expect(lookup()).resolves.toEqual({ kind: 'plain', text: 'hi', origin: 'lrclib', ref: 1 });
  });

  it('uses the free-text record when the field search found nothing', async () => {
    lrclib.answer('/api/search', { status: 200, body: [] }, { status: 200, body: [plainOnly(2)] });
    await expect(lookup()).resolves.toMatchObject({ kind: 'plain', ref: 2 });
  });

  it('fails with the status when the second search answers 500', async () => {
    lrclib.answer('/api/search', { status: 200, body: [plainOnly(1)] }, { status: 500, body: {} });
    const failure = lookup();
    await expect(failure).rejects.toBeInstanceOf(LrclibError);
    await expect(failure).rejects.toThrow('LRCLIB 500');
  });

  const oversized = `[${' '.repeat(MAX_ANSWER_BYTES)}]`;
  it.each<[string, Answer]>([
    ['malformed JSON', { status: 200, raw: '{not json' }],
    ['a non-list search answer', { status: 200, body: { id: 1 } }],
    ['an answer announced larger than the limit', { status: 200, raw: oversized }],
    ['an answer of unknown length that grows past the limit', { status: 200, chunks: oversized.match(/[^]{1,65536}/g) ?? [] }],
  ])('fails on %s', async (_name, answer) => {
    lrclib.answer('/api/search', answer);
    await expect(lookup({ ...track, album: '' })).rejects.toMatchObject({ reason: 'format' });
  });

  it('cuts a huge synced record within the answer limit to the lyrics limits and marks it', async () => {
    const lines = Array.from({ length: 40_000 }, (_, i) => `[${String(Math.floor(i / 6000)).padStart(2, '0')}:00.00]line ${i}`);
    lrclib.answer('/api/search', { status: 200, body: [synced(8, { syncedLyrics: lines.join('\n') })] });
    const result = await lookup({ ...track, album: '' });
    expect(result).toMatchObject({ kind: 'synced', ref: 8, cut: true });
    const lrc = result.kind === 'synced' ? result.lrc : '';
    expect(parseLrc(lrc).lines).toHaveLength(MAX_LYRIC_LINES);
    expect(lrc.endsWith(`line ${MAX_LYRIC_LINES - 1}`)).toBe(true);
  });

  it('counts an answer the host refused for its size as not understood, and other refusals as unreachable', async () => {
    const refusing = (message: string) => () => Promise.reject(new Error(message));
    await expect(lookupLyrics(track, refusing('the answer is larger than 2 MiB'), endpoint)).rejects.toMatchObject({ reason: 'format' });
    await expect(lookupLyrics(track, refusing('connection refused'), endpoint)).rejects.toMatchObject({ reason: 'network' });
  });

  it('fails when the server cannot be reached', async () => {
    const closed = new FakeLrclib();
    const base = await closed.start();
    await closed.stop();
    await expect(lookupLyrics(track, fetch, { ...endpoint, base })).rejects.toMatchObject({ reason: 'network' });
  });
});

describe('requestUrl', () => {
  it('keeps parameter order, writes blanks as + and percent-encodes UTF-8', () => {
    expect(requestUrl('https://x/api/', '/search', [['q', '君の名は ＆ a+b']])).toBe(
      'https://x/api/search?q=%E5%90%9B%E3%81%AE%E5%90%8D%E3%81%AF+%EF%BC%86+a%2Bb',
    );
  });
});

describe('fetchRecord', () => {
  it('asks /get/{id} with the client header and reads the record; 404 is no record; an error status fails', async () => {
    lrclib.answer('/api/get/9102', { status: 200, body: synced(9102) }, { status: 404, body: { message: 'gone' } }, { status: 503 });
    await expect(fetchRecord(9102, fetch, endpoint)).resolves.toMatchObject({ id: 9102, syncedLyrics: '[00:01.00]hi' });
    await expect(fetchRecord(9102, fetch, endpoint)).resolves.toBeNull();
    await expect(fetchRecord(9102, fetch, endpoint)).rejects.toMatchObject({ reason: 'status', status: 503 });
    expect(lrclib.paths()).toEqual(['/api/get/9102', '/api/get/9102', '/api/get/9102']);
    expect(lrclib.requests[0].headers['lrclib-client']).toBe('Cantora/0.1.0 (https://maker.example)');
  });

  it('sends nothing for an id that is not a whole number', async () => {
    await expect(fetchRecord(-1, fetch, endpoint)).resolves.toBeNull();
    await expect(fetchRecord(1.5, fetch, endpoint)).resolves.toBeNull();
    expect(lrclib.paths()).toEqual([]);
  });
});
