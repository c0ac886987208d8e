import { buildSettings } from '../config';
import { hostFetch } from '../bridge';
import { hasSynced, pickBestRecord, toLyricsResult, type LrclibRecord, type TrackQuery } from './pick';
import type { LyricsResult } from './result';
import { cleanTitle, primaryArtist } from './titles';

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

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
    readonly reason: 'network' | 'status' | 'format',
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
  return `${base.replace(/\/+$/, '')}${path}?${new URLSearchParams(params).toString()}`;
}

async function getJson(
  fetchFn: FetchLike,
  endpoint: LrclibEndpoint,
  path: string,
  params: [string, string][],
): Promise<unknown> {
  let response: Response;
  try {
    response = await fetchFn(requestUrl(endpoint.base, path, params), {
      method: 'GET',
      headers: { 'Lrclib-Client': clientHeader(endpoint.makerUrl) },
    });
  } catch (err) {
    throw new LrclibError(err instanceof Error ? err.message : String(err), 'network');
  }
  if (response.status === 404) return null;
  if (response.status < 200 || response.status > 299) {
    throw new LrclibError(`LRCLIB ${response.status}`, 'status', response.status);
  }
  try {
    return await response.json();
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

/**
 * Finds lyrics in LRCLIB: exact match, then a field search, then a free-text search.
 * Rejects with an LrclibError when a request fails; 404 is "no record", never a failure.
 */
export async function lookupLyrics(
  query: TrackQuery,
  fetchFn: FetchLike = hostFetch,
  endpoint: LrclibEndpoint = defaultEndpoint(),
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
  const first = pickBestRecord(
    asRecords(await getJson(fetchFn, endpoint, '/search', [['track_name', title], ['artist_name', artist]])),
    query,
  );
  if (hasSynced(first)) return toLyricsResult(first);

  const second = pickBestRecord(asRecords(await getJson(fetchFn, endpoint, '/search', [['q', `${title} ${artist}`]])), query);
  if (hasSynced(second)) return toLyricsResult(second);
  return toLyricsResult(first ?? second);
}
