import { describe, expect, it } from 'vitest';
import { KeyringUnavailableError } from '../bridge/host';
import { ApiError, NetworkError } from './errors';
import { ServiceClient } from './client';
import { cardErrorMessage, loginErrorMessage, tokenLoginErrorMessage, analyzeErrorMessage } from './messages';
import { secondsUntilExpiry } from './expiry';

interface Seen {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

/** A client over a fetch that answers every request with one status and body text, recording what it got. */
function clientAnswering(status: number, text: string) {
  const seen: Seen[] = [];
  const fetchFn = async (url: string, init?: RequestInit) => {
    seen.push({
      url,
      method: init?.method ?? 'GET',
      headers: { ...(init?.headers as Record<string, string>) },
      body: init?.body,
    });
    return new Response(text === '' ? null : text, { status });
  };
  return { client: new ServiceClient(fetchFn, 'http://svc.test/'), seen };
}

async function failure(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (err) {
    return err;
  }
  throw new Error('expected a failure');
}

const keyOnly = (key: string, values?: Record<string, string | number>) =>
  values ? `${key} ${JSON.stringify(values)}` : key;

describe('ServiceClient requests', () => {
  it('sends GET with the JSON content type, the bearer token and no body', async () => {
    const { client, seen } = clientAnswering(200, '{"user":{"displayName":"A","tokenBalance":3}}');
    expect(await client.profile('tok')).toEqual({ displayName: 'A', tokenBalance: 3 });
    expect(seen[0]).toEqual({
      url: 'http://svc.test/api/v1/users/me',
      method: 'GET',
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer tok' },
      body: undefined,
    });
  });

  it('sends the listed body and no Authorization where none is marked', async () => {
    const { client, seen } = clientAnswering(200, '{}');
    await client.login('a@b.c', ' pw ');
    await client.deviceStart('Desk', 'windows');
    await client.lyricsAnalyze('tok', { lang: 'ja', gloss: 'en', lines: ['x'], extra: 1 } as never);
    expect(seen.map((s) => [s.url.replace('http://svc.test/api/v1', ''), s.method, s.headers.Authorization, s.body])).toEqual([
      ['/auth/login', 'POST', undefined, '{"email":"a@b.c","password":" pw "}'],
      ['/auth/device/start', 'POST', undefined, '{"deviceName":"Desk","platform":"windows"}'],
      ['/lyrics/analyze', 'POST', 'Bearer tok', '{"lang":"ja","gloss":"en","lines":["x"]}'],
    ]);
  });

  it('turns a 404 analysis lookup into null and lets a 500 through', async () => {
    const key = 'a'.repeat(64);
    expect(await clientAnswering(404, '{"error":"not_found"}').client.lyricsLookup('tok', key)).toBeNull();
    const err = await failure(clientAnswering(500, '').client.lyricsLookup('tok', key));
    expect(err).toBeInstanceOf(ApiError);
    expect((err as ApiError).status).toBe(500);
  });

  it('reports a transport failure as NetworkError with its message', async () => {
    const client = new ServiceClient(() => Promise.reject(new TypeError('Failed to fetch')), 'http://svc.test');
    const err = await failure(client.config());
    expect(err).toBeInstanceOf(NetworkError);
    expect((err as Error).message).toBe('Failed to fetch');
  });
});

describe('error kinds and messages', () => {
  const cases: { status: number; body: string; message: string; code?: string; login: string; card: string }[] = [
    { status: 401, body: '{"message":"Social Login required"}', message: 'Social Login required', login: 'login.errSocialOnly', card: 'card.errGeneric' },
    { status: 401, body: '{"message":"bad password"}', message: 'bad password', login: 'login.errWrong', card: 'card.errGeneric' },
    { status: 400, body: '{"error":"invalid_request"}', message: 'invalid_request', code: 'invalid_request', login: 'login.errInvalid', card: 'card.errGeneric' },
    { status: 429, body: '', message: 'HTTP 429', login: 'login.errTooMany', card: 'card.errGeneric' },
    { status: 503, body: '', message: 'HTTP 503', login: 'login.errStatus {"status":503}', card: 'card.errGeneric' },
    { status: 502, body: '<html>Bad gateway</html>', message: 'HTTP 502', login: 'login.errStatus {"status":502}', card: 'card.errGeneric' },
    { status: 409, body: '{"error":"forbidden_published"}', message: 'forbidden_published', code: 'forbidden_published', login: 'login.errStatus {"status":409}', card: 'card.errFull' },
    { status: 403, body: '{"error":"forbidden_published","message":"published"}', message: 'published', code: 'forbidden_published', login: 'login.errStatus {"status":403}', card: 'card.errPublished' },
    { status: 413, body: '{}', message: 'HTTP 413', login: 'login.errStatus {"status":413}', card: 'card.errTooBig' },
    { status: 404, body: '{}', message: 'HTTP 404', login: 'login.errStatus {"status":404}', card: 'card.errNotFound' },
  ];

  it.each(cases)('$status $body', async ({ status, body, message, code, login, card }) => {
    const err = await failure(clientAnswering(status, body).client.login('a', 'b'));
    expect(err).toBeInstanceOf(ApiError);
    expect(err).toMatchObject({ status, message, code });
    expect(loginErrorMessage(err, keyOnly)).toBe(login);
    expect(cardErrorMessage(err, keyOnly)).toBe(card);
  });

  it('maps network failures and foreign errors by each mapping', () => {
    const network = new NetworkError('down');
    const other = new Error('could not save the token');
    expect([loginErrorMessage, tokenLoginErrorMessage, cardErrorMessage, analyzeErrorMessage].map((m) => [m(network, keyOnly), m(other, keyOnly)])).toEqual([
      ['login.errNetwork', 'login.errGeneric'],
      ['login.errNetwork', 'login.errGeneric'],
      ['card.errNetwork', 'card.errGeneric'],
      ['analyze.errNetwork', 'analyze.errGeneric'],
    ]);
    expect(tokenLoginErrorMessage(new ApiError(401, 'x'), keyOnly)).toBe('login.errToken');
    const keyring = new KeyringUnavailableError('the Secret Service is not available: no answer');
    expect([loginErrorMessage(keyring, keyOnly), tokenLoginErrorMessage(keyring, keyOnly)]).toEqual(['login.errKeyring', 'login.errKeyring']);
    const shortfall = Object.assign(new Error('insufficient_tokens'), { required: 10, available: -3 });
    expect(analyzeErrorMessage(shortfall, keyOnly)).toBe('analyze.errTokens {"required":10,"available":0}');
  });

  it('shows the English texts through the catalogue', () => {
    expect(loginErrorMessage(new ApiError(401, 'nope'))).toBe('Wrong email or password.');
    expect(loginErrorMessage(new ApiError(503, 'HTTP 503'))).toBe('Sign-in failed (503). Please try again later.');
  });
});

describe('secondsUntilExpiry', () => {
  const token = (payload: unknown) =>
    `h.${btoa(JSON.stringify(payload)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')}.sig`;
  const now = 1_700_000_000_000;

  it.each([
    ['30 s ahead', token({ exp: now / 1000 + 30 }), 30],
    ['in the past', token({ exp: now / 1000 - 5 }), 0],
    ['no dots', 'abcdef', 0],
    ['no numeric exp', token({ exp: '99999999999' }), 0],
    ['bad base64', 'a.!!!.b', 0],
    ['url-safe characters', token({ exp: now / 1000 + 12.5, name: '??>>~~' }), 12.5],
  ])('%s', (_, text, seconds) => {
    expect(secondsUntilExpiry(text, now)).toBeCloseTo(seconds, 5);
  });
});
