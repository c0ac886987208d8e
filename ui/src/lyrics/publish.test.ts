import { describe, expect, it } from 'vitest';
import { CHALLENGE_FRESH_MS, publishLyrics, PublishError, type PublishDependencies, type PublishRecord } from './publish';

const RECORD: PublishRecord = {
  trackName: 'Song',
  artistName: 'Band',
  albumName: 'Album',
  duration: 200,
  plainLyrics: 'One',
  syncedLyrics: '[00:01.00]One\n',
};
const TARGET = '00' + 'f'.repeat(62);

interface Sent {
  url: string;
  method: string;
  headers: Headers;
  body: string;
}

type Answer = Response | 'offline';

/** A library that answers the given publish answers in turn, with a fresh challenge each time it is asked. */
function library(publishAnswers: Answer[], solveMs = 0) {
  const sent: Sent[] = [];
  let clock = 0;
  let challenges = 0;
  const deps: PublishDependencies = {
    endpoint: { base: 'http://lrclib.test/api', makerUrl: 'https://maker.test' },
    now: () => clock,
    solve: async (challenge) => {
      clock += solveMs;
      return `${challenge.prefix.length}`;
    },
    fetchFn: async (input, init) => {
      const request = new Request(input, init);
      sent.push({ url: request.url, method: request.method, headers: request.headers, body: await request.text() });
      if (request.url.endsWith('/request-challenge')) {
        challenges += 1;
        return new Response(JSON.stringify({ prefix: `p${challenges}`, target: TARGET }));
      }
      const answer = publishAnswers.shift() ?? new Response(null, { status: 201 });
      if (answer === 'offline') throw new TypeError('Failed to fetch');
      return answer;
    },
  };
  return { deps, sent };
}

const json = (status: number, value: unknown) => new Response(JSON.stringify(value), { status });

describe('sharing with LRCLIB', () => {
  it('asks a challenge, solves it and sends the record with the token and the client header', async () => {
    const { deps, sent } = library([]);
    const phases: string[] = [];
    await publishLyrics(RECORD, (p) => phases.push(p.kind), new AbortController().signal, deps);
    expect(sent.map((s) => `${s.method} ${s.url}`)).toEqual([
      'POST http://lrclib.test/api/request-challenge',
      'POST http://lrclib.test/api/publish',
    ]);
    expect(sent[1].headers.get('X-Publish-Token')).toBe('p1:2');
    expect(sent.every((s) => s.headers.get('Lrclib-Client') === 'Cantora/0.1.0 (https://maker.test)')).toBe(true);
    expect(JSON.parse(sent[1].body)).toEqual(RECORD);
    expect(phases).toEqual(['challenge', 'solving', 'sending']);
  });

  it.each<[string, Answer, string, string]>([
    ['a refusal with its message', json(400, { code: 400, name: 'InvalidParams', message: 'duration must be positive' }), 'refused', 'duration must be positive'],
    ['a rate limit', json(429, { message: 'slow down' }), 'rateLimited', 'slow down'],
    ['no connection', 'offline', 'offline', 'Failed to fetch'],
    ['a server fault', new Response('oops', { status: 502 }), 'status', 'LRCLIB 502'],
  ])('says why on %s', async (_name, answer, reason, message) => {
    const { deps } = library([answer]);
    const failed = await publishLyrics(RECORD, () => undefined, new AbortController().signal, deps).catch((e: unknown) => e);
    expect(failed).toBeInstanceOf(PublishError);
    expect((failed as PublishError).reason).toBe(reason);
    expect((failed as PublishError).message).toBe(message);
  });

  it('asks for a new challenge when the last one was solved too late, and gives up after three', async () => {
    const slow = library([], CHALLENGE_FRESH_MS + 1);
    const failed = await publishLyrics(RECORD, () => undefined, new AbortController().signal, slow.deps).catch((e: unknown) => e);
    expect((failed as PublishError).reason).toBe('refused');
    expect(slow.sent.map((s) => s.url.split('/').pop())).toEqual(['request-challenge', 'request-challenge', 'request-challenge']);

    const inTime = library([], CHALLENGE_FRESH_MS);
    await publishLyrics(RECORD, () => undefined, new AbortController().signal, inTime.deps);
    expect(inTime.sent[1].headers.get('X-Publish-Token')).toBe('p1:2');
  });

  it('ends with "cancelled" when the user cancels while the work runs', async () => {
    const { deps } = library([]);
    const controller = new AbortController();
    deps.solve = () => {
      controller.abort();
      return Promise.reject(new Error('stopped'));
    };
    const failed = await publishLyrics(RECORD, () => undefined, controller.signal, deps).catch((e: unknown) => e);
    expect((failed as PublishError).reason).toBe('cancelled');
  });
});
