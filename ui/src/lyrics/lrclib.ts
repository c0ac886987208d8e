import { buildSettings } from '../config';
import { hostFetch, type HostFetchInit } from '../bridge';
import { hasSynced, pickBestRecord, toLyricsResult, type LrclibRecord, type TrackQuery } from './pick';
import type { LyricsResult } from './result';
import { cleanTitle, primaryArtist } from './titles';

export type FetchLike = (input: string, init?: HostFetchInit) => Promise<Response>;

/** Where the lookup sends its requests. */
export interface LrclibEndpoint {
  /** API base including its path, e.g. "https://lrclib.net/api". */
  base: string;
  /** Maker's website, named in the client header. */
  makerUrl: string;
}

/** Why a lookup failed: the request could not be made, an error status, or an unreadable answer. */
export class LrclibError extends Error {
  constructor(
    message: string,
    readonly reason: 'network' | 'status' | 'format' | 'cancelled',
    readonly status?: number,
  ) {
    super(message);
    this.name = 'LrclibError';
  }
}

export function defaultEndpoint(): LrclibEndpoint {
  return { base: buildSettings.lrclibUrl, makerUrl: buildSettings.makerUrl };
}

export function clientHeader(makerUrl: string): string {
  return `Cantora/0.1.0 (${makerUrl})`;
}

/** The request URL: base + path + form-encoded parameters in the given order ("+" for blanks). */
export function requestUrl(base: string, path: string, params: [string, string][]): string {
  const root = `${base.replace(/\/+$/, '')}${path}`;
  return params.length === 0 ? root : `${root}?${new URLSearchParams(params).toString()}`;
}

/**
 * Largest library answer read: a search answers at most 20 records of a few kilobytes each. Anyone can add to
 * the library, so a larger answer is refused instead of read whole.
 */
export const MAX_ANSWER_BYTES = 2 * 1024 * 1024;

const HOST_TOO_LARGE = 'the answer is larger than';

/** The answer's text, or null once it grows past `limit` bytes (the rest is not read). */
async function readLimitedText(response: Response, limit: number): Promise<string | null> {
  const announced = Number(response.headers.get('Content-Length') ?? '0');
  if (announced > limit) {
    void response.body?.cancel().catch(() => undefined);
    return null;
  }
  if (!response.body) return response.text();
  const reader = response.body.getReader();
  const decoder = new TextDecoder('utf-8');
  const parts: string[] = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return parts.join('') + decoder.decode();
    received += value.byteLength;
    if (received > limit) {
      void reader.cancel().catch(() => undefined);
      return null;
    }
    parts.push(decoder.decode(value, { stream: true }));
  }
}

async function getJson(
  fetchFn: FetchLike,
  endpoint: LrclibEndpoint,
  path: string,
  params: [string, string][],
  signal?: AbortSignal,
): Promise<unknown> {
  let response: Response;
  try {
    response = await fetchFn(requestUrl(endpoint.base, path, params), {
      method: 'GET',
      headers: { 'Lrclib-Client': clientHeader(endpoint.makerUrl) },
      maxBytes: MAX_ANSWER_BYTES,
      ...(signal ? { signal } : {}),
    });
  } catch (err) {
    if (signal?.aborted) throw new LrclibError('cancelled', 'cancelled');
    const message = err instanceof Error ? err.message : String(err);
    // The host's HTTP facility refuses an answer above `maxBytes` in these words: it came, but cannot be used.
    throw new LrclibError(message, message.startsWith(HOST_TOO_LARGE) ? 'format' : 'network');
  }
  if (response.status === 404) return null;
  if (response.status < 200 || response.status > 299) {
    throw new LrclibError(`LRCLIB ${response.status}`, 'status', response.status);
  }
  let text: string | null;
  try {
    text = await readLimitedText(response, MAX_ANSWER_BYTES);
  } catch (err) {
    if (signal?.aborted) throw new LrclibError('cancelled', 'cancelled');
    throw new LrclibError(err instanceof Error ? err.message : String(err), 'network');
  }
  if (text === null) throw new LrclibError(`LRCLIB answer is larger than ${MAX_ANSWER_BYTES} bytes`, 'format');
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw new LrclibError('LRCLIB answer is not JSON', 'format');
  }
}

function asRecord(value: unknown): LrclibRecord | null {
  if (value === null) return null;
  if (typeof value !== 'object' || Array.isArray(value)) throw new LrclibError('LRCLIB answer is not a record', 'format');
  return value as LrclibRecord;
}

function asRecords(value: unknown): LrclibRecord[] {
  if (value === null) return [];
  if (!Array.isArray(value)) throw new LrclibError('LRCLIB answer is not a list', 'format');
  return value as LrclibRecord[];
}

const SEARCH_ANSWERS_LIMIT = 40;

/**
 * Answers of the field search by request URL, kept for this run: the candidate list asks the same
 * question the lookup just asked, so it is answered without a second request.
 */
export class SearchAnswers {
  private readonly answers = new Map<string, LrclibRecord[]>();

  get(url: string): LrclibRecord[] | undefined {
    return this.answers.get(url);
  }

  put(url: string, records: LrclibRecord[]): void {
    this.answers.delete(url);
    this.answers.set(url, records);
    if (this.answers.size > SEARCH_ANSWERS_LIMIT) this.answers.delete(this.answers.keys().next().value as string);
  }
}

export const sharedSearchAnswers = new SearchAnswers();

/**
 * The field search for a track's cleaned title and primary artist. Every answer is kept; `reuse` answers
 * from the kept ones (the candidate list), without it the library is always asked (the lookup, so a retry
 * really asks again).
 */
export async function fieldSearch(
  query: Pick<TrackQuery, 'title' | 'artist'>,
  fetchFn: FetchLike = hostFetch,
  endpoint: LrclibEndpoint = defaultEndpoint(),
  answers: SearchAnswers = sharedSearchAnswers,
  reuse = true,
): Promise<LrclibRecord[]> {
  const params: [string, string][] = [
    ['track_name', cleanTitle(query.title)],
    ['artist_name', primaryArtist(query.artist)],
  ];
  const url = requestUrl(endpoint.base, '/search', params);
  const kept = reuse ? answers.get(url) : undefined;
  if (kept) return kept;
  const records = asRecords(await getJson(fetchFn, endpoint, '/search', params));
  answers.put(url, records);
  return records;
}

export const FREE_TEXT_LIMIT = 20;

/** The library's free-text search, at most 20 records; rejects with reason "cancelled" once the signal fires. */
export async function freeTextSearch(
  text: string,
  signal?: AbortSignal,
  fetchFn: FetchLike = hostFetch,
  endpoint: LrclibEndpoint = defaultEndpoint(),
): Promise<LrclibRecord[]> {
  const records = asRecords(await getJson(fetchFn, endpoint, '/search', [['q', text]], signal));
  if (signal?.aborted) throw new LrclibError('cancelled', 'cancelled');
  return records.slice(0, FREE_TEXT_LIMIT);
}

/** One record by its id; null when the library no longer has it. */
export async function fetchRecord(
  id: number,
  fetchFn: FetchLike = hostFetch,
  endpoint: LrclibEndpoint = defaultEndpoint(),
): Promise<LrclibRecord | null> {
  if (!Number.isSafeInteger(id) || id < 0) return null;
  return asRecord(await getJson(fetchFn, endpoint, `/get/${id}`, []));
}

/**
 * Finds lyrics in LRCLIB: exact match, then a field search, then a free-text search.
 * Rejects with an LrclibError when a request fails; 404 is "no record", never a failure.
 */
export async function lookupLyrics(
  query: TrackQuery,
  fetchFn: FetchLike = hostFetch,
  endpoint: LrclibEndpoint = defaultEndpoint(),
  answers: SearchAnswers = sharedSearchAnswers,
): Promise<LyricsResult> {
  if (query.album !== '' && query.duration !== 0) {
    const exact = asRecord(
      await getJson(fetchFn, endpoint, '/get', [
        ['track_name', query.title],
        ['artist_name', query.artist],
        ['album_name', query.album],
        ['duration', String(Math.round(query.duration))],
      ]),
    );
    if (exact && (hasSynced(exact) || exact.instrumental === true)) return toLyricsResult(exact);
  }

  const title = cleanTitle(query.title);
  const artist = primaryArtist(query.artist);
  const first = pickBestRecord(await fieldSearch(query, fetchFn, endpoint, answers, false), query);
  if (hasSynced(first)) return toLyricsResult(first);

  const second = pickBestRecord(asRecords(await getJson(fetchFn, endpoint, '/search', [['q', `${title} ${artist}`]])), query);
  if (hasSynced(second)) return toLyricsResult(second);
  return toLyricsResult(first ?? second);
}
