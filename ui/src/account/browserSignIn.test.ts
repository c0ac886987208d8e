import { afterEach, describe, expect, it, vi } from 'vitest';
import { createDeepLinkWaiter, DEEP_LINK_TIMEOUT_MS } from './deepLink';
import { DeepLinkWaitError } from './errors';
import { makePkce, pkceChallenge } from './pkce';
import { googleAuthorizationUrl, signInWithApple, signInWithGoogle, type BrowserSignInDeps } from './browserSignIn';
import type { SignInResult } from './types';

afterEach(() => vi.useRealTimers());

/** A deep-link source the test pushes URL batches into. */
function linkSource() {
  let deliver: (urls: string[]) => void = () => undefined;
  const wait = createDeepLinkWaiter((d) => (deliver = d));
  return { wait, push: (...urls: string[]) => deliver(urls) };
}

describe('waitForDeepLink', () => {
  it('resolves every wait the URL begins with, drops unmatched URLs', async () => {
    const { wait, push } = linkSource();
    const a = wait('cantora://auth/apple');
    const b = wait('cantora://auth');
    push('other://x');
    push('cantora://auth/apple?ticket=t1');
    expect((await a).searchParams.get('ticket')).toBe('t1');
    expect((await b).href).toBe('cantora://auth/apple?ticket=t1');
    const late = wait('other://');
    let settled = false;
    void late.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false); // the earlier other://x was not kept
  });

  it('fails with "timeout" after 5 minutes and with "aborted" on the signal', async () => {
    vi.useFakeTimers();
    const { wait } = linkSource();
    const timed = wait('x://');
    const controller = new AbortController();
    const aborted = wait('y://', controller.signal);
    controller.abort();
    await expect(aborted).rejects.toEqual(new DeepLinkWaitError('aborted'));
    vi.advanceTimersByTime(DEEP_LINK_TIMEOUT_MS);
    await expect(timed).rejects.toEqual(new DeepLinkWaitError('timeout'));
  });
});

describe('PKCE', () => {
  it('gives the RFC 7636 challenge of its test verifier', async () => {
    expect(await pkceChallenge('dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk')).toBe(
      'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM',
    );
  });

  it('makes a 43-character verifier and a matching challenge, new each time', async () => {
    const first = await makePkce();
    const second = await makePkce();
    expect(first.verifier).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(first.challenge).toBe(await pkceChallenge(first.verifier));
    expect(second.verifier).not.toBe(first.verifier);
  });
});

const signedIn: SignInResult = { accessToken: 'a', refreshToken: 'r', user: { id: 1, email: 'e', displayName: '' } };
const CLIENT_ID = '123-abc.apps.googleusercontent.com';
const REDIRECT = 'com.googleusercontent.apps.123-abc:/oauth2redirect';

function googleDeps(tokenAnswer: () => Response) {
  const { wait, push } = linkSource();
  const opened: string[] = [];
  const tokenRequests: RequestInit[] = [];
  const deps: BrowserSignInDeps = {
    client: { social: vi.fn(async () => signedIn), appleExchange: vi.fn(async () => signedIn) },
    fetchFn: vi.fn(async (_url: string, init?: RequestInit) => {
      tokenRequests.push(init!);
      return tokenAnswer();
    }),
    openExternal: async (url) => void opened.push(url),
    waitForDeepLink: wait,
    serviceUrl: 'http://svc.test',
    google: { clientId: CLIENT_ID, authUrl: 'http://svc.test/dev/google/auth', tokenUrl: 'http://svc.test/dev/google/token' },
    makePkce: async () => ({ verifier: 'v'.repeat(43), challenge: 'c'.repeat(43) }),
    randomState: () => 'st',
  };
  return { deps, opened, tokenRequests, push };
}

async function untilOpened(opened: string[]) {
  await vi.waitFor(() => expect(opened.length).toBeGreaterThan(0));
}

describe('Google sign-in', () => {
  it('opens the authorization page with the query in order and trades the code with the verifier', async () => {
    const { deps, opened, tokenRequests, push } = googleDeps(() => new Response('{"id_token":"idt"}'));
    const run = signInWithGoogle(new AbortController().signal, deps);
    await untilOpened(opened);
    expect(opened[0]).toBe(
      'http://svc.test/dev/google/auth?client_id=123-abc.apps.googleusercontent.com' +
        `&redirect_uri=${encodeURIComponent(REDIRECT)}&response_type=code&scope=openid+email+profile` +
        `&code_challenge=${'c'.repeat(43)}&code_challenge_method=S256&state=st&prompt=select_account`,
    );
    push(`${REDIRECT}?state=st&code=abc`);
    expect(await run).toBe(signedIn);
    expect(tokenRequests[0].headers).toEqual({ 'Content-Type': 'application/x-www-form-urlencoded' });
    expect(String(tokenRequests[0].body)).toBe(
      `client_id=${encodeURIComponent(CLIENT_ID)}&code=abc&code_verifier=${'v'.repeat(43)}` +
        `&grant_type=authorization_code&redirect_uri=${encodeURIComponent(REDIRECT)}`,
    );
    expect(deps.client.social).toHaveBeenCalledWith('google', 'idt');
  });

  it.each([
    ['a foreign state', `${REDIRECT}?state=evil&code=abc`, 'Google sent back unexpected sign-in data. Please try again.'],
    ['no code', `${REDIRECT}?state=st`, 'Google sent back unexpected sign-in data. Please try again.'],
    ['access_denied', `${REDIRECT}?error=access_denied&state=st`, 'access_denied'],
  ])('refuses %s before any token request', async (_, url, message) => {
    const { deps, opened, push } = googleDeps(() => new Response('{"id_token":"idt"}'));
    const run = signInWithGoogle(new AbortController().signal, deps);
    await untilOpened(opened);
    push(url);
    await expect(run).rejects.toThrow(message);
    expect(deps.fetchFn).not.toHaveBeenCalled();
    expect(deps.client.social).not.toHaveBeenCalled();
  });

  it.each([
    ['error_description', () => new Response('{"error":"invalid_grant","error_description":"Bad code."}', { status: 400 }), 'Bad code.'],
    ['an HTML answer', () => new Response('<html>', { status: 500 }), 'Google sign-in failed. Please try again.'],
    ['no id_token', () => new Response('{}'), 'Google sign-in failed. Please try again.'],
  ])('fails with %s from the token endpoint', async (_, answer, message) => {
    const { deps, opened, push } = googleDeps(answer);
    const run = signInWithGoogle(new AbortController().signal, deps);
    await untilOpened(opened);
    push(`${REDIRECT}?state=st&code=abc`);
    await expect(run).rejects.toThrow(message);
    expect(deps.client.social).not.toHaveBeenCalled();
  });

  it('opens no browser for a run left before it got going', async () => {
    const { deps, opened } = googleDeps(() => new Response('{}'));
    const controller = new AbortController();
    const runs = [signInWithGoogle(controller.signal, deps), signInWithApple(controller.signal, deps)];
    controller.abort();
    for (const run of runs) await expect(run).rejects.toEqual(new DeepLinkWaitError('aborted'));
    expect(opened).toEqual([]);
  });

  it('builds the query after an address that already has one', () => {
    expect(googleAuthorizationUrl('https://x/auth?hl=en', 'id', 'c', 's')).toMatch(/^https:\/\/x\/auth\?hl=en&client_id=id&/);
  });
});

describe('Apple sign-in', () => {
  it('opens the service start page with the challenge and exchanges the returned ticket', async () => {
    const { deps, opened, push } = googleDeps(() => new Response('{}'));
    const run = signInWithApple(new AbortController().signal, deps);
    await untilOpened(opened);
    expect(opened[0]).toBe(`http://svc.test/api/v1/auth/apple/web/start?challenge=${'c'.repeat(43)}`);
    push('cantora://auth/apple?ticket=T1');
    await run;
    expect(deps.client.appleExchange).toHaveBeenCalledWith('T1', 'v'.repeat(43));
  });

  it('fails with the incomplete message when the return carries no ticket', async () => {
    const { deps, opened, push } = googleDeps(() => new Response('{}'));
    const run = signInWithApple(new AbortController().signal, deps);
    await untilOpened(opened);
    push('cantora://auth/apple?error=user_cancelled_authorize');
    await expect(run).rejects.toThrow('Apple sign-in didn’t finish. Please try again.');
  });
});

describe('browser sign-in waits', () => {
  /** Unhandled rejections seen while the body runs (and a few turns after). */
  async function unhandledDuring(body: () => Promise<void>): Promise<unknown[]> {
    const seen: unknown[] = [];
    const note = (reason: unknown) => void seen.push(reason);
    process.on('unhandledRejection', note);
    try {
      await body();
      for (let i = 0; i < 5; i++) await new Promise((resolve) => setImmediate(resolve));
    } finally {
      process.off('unhandledRejection', note);
    }
    return seen;
  }

  it.each([
    ['Google', signInWithGoogle],
    ['Apple', signInWithApple],
  ])('%s: a failed open fails the run and releases its wait and timer', async (_name, signIn) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { deps } = googleDeps(() => new Response('{}'));
    deps.openExternal = () => Promise.reject(new Error('no browser'));
    const seen = await unhandledDuring(async () => {
      await expect(signIn(new AbortController().signal, deps)).rejects.toThrow('no browser');
      expect(vi.getTimerCount()).toBe(0);
    });
    expect(seen).toEqual([]);
  });

  it.each([
    ['Google', signInWithGoogle],
    ['Apple', signInWithApple],
  ])('%s: leaving while the browser is opening ends the run at once with nothing unhandled', async (_name, signIn) => {
    const { deps } = googleDeps(() => new Response('{}'));
    let opened!: () => void;
    let opening = false;
    deps.openExternal = () => {
      opening = true;
      return new Promise<void>((resolve) => (opened = resolve));
    };
    const controller = new AbortController();
    const seen = await unhandledDuring(async () => {
      const run = signIn(controller.signal, deps);
      await vi.waitFor(() => expect(opening).toBe(true));
      controller.abort();
      await expect(run).rejects.toEqual(new DeepLinkWaitError('aborted'));
      opened();
    });
    expect(seen).toEqual([]);
  });
});

