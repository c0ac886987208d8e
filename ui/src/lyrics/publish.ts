import { hostFetch } from '../bridge';
import { clientHeader, defaultEndpoint, requestUrl, type FetchLike, type LrclibEndpoint } from './lrclib';
import { expectedTries, PowCancelled, targetBytes, type PowChallenge } from './proofOfWork';
import { solveOffThread } from './powOffThread';

/** What LRCLIB's publishing API takes for one song. */
export interface PublishRecord {
  trackName: string;
  artistName: string;
  albumName: string;
  /** Seconds. */
  duration: number;
  plainLyrics: string;
  syncedLyrics: string;
}

/**
 * Why sharing failed: no connection, the library's refusal (with its message), too many requests, another
 * status, an answer that is not understood, or the user's Cancel.
 */
export type PublishFailure = 'offline' | 'refused' | 'rateLimited' | 'status' | 'format' | 'cancelled';

export class PublishError extends Error {
  constructor(
    readonly reason: PublishFailure,
    message: string,
    readonly status?: number,
  ) {
    super(message);
    this.name = 'PublishError';
  }
}

/** A challenge older than this when it is solved may have expired (the library keeps them a few minutes): ask again. */
export const CHALLENGE_FRESH_MS = 4 * 60_000;
/** Challenges asked for one share at most, so a target that takes longer than that to meet ends with an answer. */
export const MAX_CHALLENGES = 3;

/** Where a share is: asking the challenge, solving it (tries so far, and how many it takes on average), sending. */
export type PublishPhase = { kind: 'challenge' } | { kind: 'solving'; tries: number; expected: number } | { kind: 'sending' };

export interface PublishDependencies {
  fetchFn: FetchLike;
  endpoint: LrclibEndpoint;
  solve: (challenge: PowChallenge, onProgress: (tries: number) => void, signal: AbortSignal) => Promise<string>;
  /** Monotonic milliseconds. */
  now: () => number;
}

export function defaultPublishDependencies(): PublishDependencies {
  return { fetchFn: hostFetch, endpoint: defaultEndpoint(), solve: solveOffThread, now: () => performance.now() };
}

async function post(deps: PublishDependencies, path: string, body: string | null, headers: Record<string, string>, signal: AbortSignal) {
  try {
    return await deps.fetchFn(requestUrl(deps.endpoint.base, path, []), {
      method: 'POST',
      headers: { 'Lrclib-Client': clientHeader(deps.endpoint.makerUrl), 'Content-Type': 'application/json', ...headers },
      ...(body === null ? {} : { body }),
      maxBytes: 64 * 1024,
      signal,
    });
  } catch (err) {
    if (signal.aborted) throw new PublishError('cancelled', 'cancelled');
    throw new PublishError('offline', err instanceof Error ? err.message : String(err));
  }
}

/** The library's own words for a refusal, when its answer carries them. */
async function messageOf(response: Response): Promise<string> {
  try {
    const value: unknown = JSON.parse(await response.text());
    if (typeof value === 'object' && value !== null && typeof (value as { message?: unknown }).message === 'string') {
      return (value as { message: string }).message;
    }
  } catch {
    // no words, only the status
  }
  return '';
}

async function failure(response: Response): Promise<PublishError> {
  const message = await messageOf(response);
  if (response.status === 429) return new PublishError('rateLimited', message, 429);
  if (response.status >= 400 && response.status < 500) return new PublishError('refused', message, response.status);
  return new PublishError('status', message || `LRCLIB ${response.status}`, response.status);
}

/** Asks the library for a proof-of-work challenge. */
export async function requestChallenge(deps: PublishDependencies, signal: AbortSignal): Promise<PowChallenge> {
  const response = await post(deps, '/request-challenge', null, {}, signal);
  if (response.status < 200 || response.status > 299) throw await failure(response);
  let value: unknown;
  try {
    value = JSON.parse(await response.text());
  } catch {
    throw new PublishError('format', 'the challenge is not JSON');
  }
  const c = value as Partial<PowChallenge> | null;
  if (typeof c?.prefix !== 'string' || typeof c.target !== 'string' || !/^[0-9a-fA-F]{64}$/.test(c.target)) {
    throw new PublishError('format', 'the challenge is not a prefix and a target');
  }
  return { prefix: c.prefix, target: c.target };
}

/**
 * Shares lyrics with LRCLIB: a challenge, its proof of work (off this thread), then the record with the token.
 * A challenge solved too late is asked again. Rejects with a PublishError; nothing is retried after a refusal.
 */
export async function publishLyrics(
  record: PublishRecord,
  onPhase: (phase: PublishPhase) => void,
  signal: AbortSignal,
  deps: PublishDependencies = defaultPublishDependencies(),
): Promise<void> {
  let token: string | null = null;
  for (let asked = 0; token === null; asked++) {
    if (asked === MAX_CHALLENGES) throw new PublishError('refused', 'the proof of work took too long');
    onPhase({ kind: 'challenge' });
    const challenge = await requestChallenge(deps, signal);
    const received = deps.now();
    const expected = expectedTries(targetBytes(challenge.target)!);
    onPhase({ kind: 'solving', tries: 0, expected });
    let nonce: string;
    try {
      nonce = await deps.solve(challenge, (tries) => onPhase({ kind: 'solving', tries, expected }), signal);
    } catch (err) {
      if (err instanceof PowCancelled || signal.aborted) throw new PublishError('cancelled', 'cancelled');
      throw new PublishError('format', err instanceof Error ? err.message : String(err));
    }
    if (deps.now() - received <= CHALLENGE_FRESH_MS) token = `${challenge.prefix}:${nonce}`;
  }
  onPhase({ kind: 'sending' });
  const response = await post(deps, '/publish', JSON.stringify(record), { 'X-Publish-Token': token }, signal);
  if (response.status < 200 || response.status > 299) throw await failure(response);
}
