import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, NetworkError } from './errors';
import { CACHED_USER_KEY } from './cachedUser';
import { createSessionStore } from './session';
import type { SignInResult } from './types';

function jwt(secondsLeft: number): string {
  const payload = btoa(JSON.stringify({ exp: Date.now() / 1000 + secondsLeft })).replace(/=+$/, '');
  return `h.${payload}.s`;
}

const user = { id: 'u1', email: 'dev@cantora.test', displayName: 'Dev', plan: 'free' };

function result(refreshToken = 'r2', secondsLeft = 900): SignInResult {
  return { accessToken: jwt(secondsLeft), refreshToken, user };
}

function setup(opts: { stored?: string | null; refresh?: () => Promise<SignInResult>; save?: () => Promise<void> } = {}) {
  let stored: string | null = opts.stored ?? null;
  const tokenStore = {
    load: vi.fn(async () => stored),
    save: vi.fn(opts.save ?? (async (token: string) => void (stored = token))),
    clear: vi.fn(async () => void (stored = null)),
  };
  const client = {
    login: vi.fn(async () => result()),
    refresh: vi.fn(opts.refresh ?? (async () => result())),
  };
  const store = createSessionStore({ client, tokenStore });
  return { store, client, tokenStore, stored: () => stored };
}

beforeEach(() => localStorage.clear());

describe('boot', () => {
  it('goes straight to signedOut without a request when no token is stored', async () => {
    const { store, client } = setup();
    await store.getState().boot();
    expect(store.getState().status).toBe('signedOut');
    expect(client.refresh).not.toHaveBeenCalled();
  });

  it('signs in with the refreshed session and caches the user whole', async () => {
    const { store, stored } = setup({ stored: 'r1' });
    await store.getState().boot();
    expect(store.getState()).toMatchObject({ status: 'signedIn', user, offline: false });
    expect(stored()).toBe('r2');
    expect(JSON.parse(localStorage.getItem(CACHED_USER_KEY)!)).toEqual(user);
  });

  it.each([
    ['network failure, cached user', new NetworkError('down'), true, { status: 'signedIn', offline: true }, 'r1'],
    ['server error, cached user', new ApiError(503, 'HTTP 503'), true, { status: 'signedIn', offline: false }, 'r1'],
    ['network failure, no cached user', new NetworkError('down'), false, { status: 'signedOut', user: null }, null],
    ['401 even with a cached user', new ApiError(401, 'expired'), true, { status: 'signedOut', user: null }, null],
  ])('%s', async (_, error, cached, expected, storedAfter) => {
    if (cached) localStorage.setItem(CACHED_USER_KEY, JSON.stringify(user));
    const { store, stored } = setup({ stored: 'r1', refresh: () => Promise.reject(error) });
    await store.getState().boot();
    expect(store.getState()).toMatchObject(expected);
    expect(stored()).toBe(storedAfter);
    if (expected.status === 'signedOut') expect(localStorage.getItem(CACHED_USER_KEY)).toBeNull();
  });
});

describe('sign-in', () => {
  it('trims the email, keeps the password exactly as typed', async () => {
    const { store, client } = setup();
    await store.getState().login('  dev@cantora.test \t', '  pass word ');
    expect(client.login).toHaveBeenCalledWith('dev@cantora.test', '  pass word ');
    expect(store.getState().status).toBe('signedIn');
  });

  it('uses a pasted upload token, trimmed, as a refresh token', async () => {
    const { store, client } = setup();
    await store.getState().loginWithToken('\n tok \n');
    expect(client.refresh).toHaveBeenCalledWith('tok');
  });

  it('fails and changes nothing when the refresh token cannot be saved', async () => {
    const { store } = setup({ save: () => Promise.reject(new Error('keyring locked')) });
    await store.getState().boot();
    await expect(store.getState().adopt(result())).rejects.toThrow('keyring locked');
    expect(store.getState()).toMatchObject({ status: 'signedOut', user: null });
    expect(localStorage.getItem(CACHED_USER_KEY)).toBeNull();
  });

  it('refuses an answer that is not a sign-in result', async () => {
    const { store, tokenStore } = setup();
    await expect(store.getState().adopt(null as never)).rejects.toThrow();
    expect(tokenStore.save).not.toHaveBeenCalled();
  });

  it('logout clears the stored token and cached user without telling the service', async () => {
    const { store, client, stored } = setup({ stored: 'r1' });
    await store.getState().boot();
    client.refresh.mockClear();
    await store.getState().logout();
    expect(store.getState()).toMatchObject({ status: 'signedOut', user: null, offline: false });
    expect(stored()).toBeNull();
    expect(localStorage.getItem(CACHED_USER_KEY)).toBeNull();
    expect(client.refresh).not.toHaveBeenCalled();
    expect(client.login).not.toHaveBeenCalled();
  });
});

describe('accessToken', () => {
  it('shares one refresh among concurrent callers', async () => {
    let release!: (r: SignInResult) => void;
    const { store, client } = setup({ stored: 'r1', refresh: () => new Promise((resolve) => (release = resolve)) });
    const calls = [store.getState().accessToken(), store.getState().accessToken(), store.getState().accessToken()];
    await vi.waitFor(() => expect(client.refresh).toHaveBeenCalledTimes(1));
    const fresh = result('r2', 900);
    release(fresh);
    expect(await Promise.all(calls)).toEqual([fresh.accessToken, fresh.accessToken, fresh.accessToken]);
    expect(client.refresh).toHaveBeenCalledTimes(1);
  });

  it.each([
    [61, 0],
    [60, 1],
  ])('a cached token with %i s left makes %i refreshes', async (secondsLeft, refreshes) => {
    const { store, client } = setup();
    await store.getState().adopt(result('r1', secondsLeft));
    await store.getState().accessToken();
    expect(client.refresh).toHaveBeenCalledTimes(refreshes);
  });

  it('drops the session on a refused refresh token and passes other failures on untouched', async () => {
    const refused = setup({ stored: 'r1', refresh: () => Promise.reject(new ApiError(401, 'no')) });
    localStorage.setItem(CACHED_USER_KEY, JSON.stringify(user));
    refused.store.setState({ status: 'signedIn', user });
    await expect(refused.store.getState().accessToken()).rejects.toMatchObject({ status: 401 });
    expect(refused.store.getState().status).toBe('signedOut');
    expect(refused.stored()).toBeNull();

    const down = setup({ stored: 'r1', refresh: () => Promise.reject(new NetworkError('down')) });
    down.store.setState({ status: 'signedIn', user, offline: true });
    await expect(down.store.getState().accessToken()).rejects.toBeInstanceOf(NetworkError);
    expect(down.store.getState()).toMatchObject({ status: 'signedIn', offline: true });
    expect(down.stored()).toBe('r1');
  });

  it('fails with 401 "no session" when nothing is stored', async () => {
    const { store } = setup();
    await expect(store.getState().accessToken()).rejects.toMatchObject({ status: 401, message: 'no session' });
  });

  it('ends the offline state with the first successful refresh', async () => {
    localStorage.setItem(CACHED_USER_KEY, JSON.stringify(user));
    let fail = true;
    const { store } = setup({
      stored: 'r1',
      refresh: () => (fail ? Promise.reject(new NetworkError('down')) : Promise.resolve(result())),
    });
    await store.getState().boot();
    expect(store.getState().offline).toBe(true);
    fail = false;
    await store.getState().accessToken();
    expect(store.getState().offline).toBe(false);
  });
});

describe('logout while a refresh is in flight', () => {
  it('drops the late answer: the user stays signed out and no new refresh token is stored', async () => {
    let release!: (r: SignInResult) => void;
    const { store, stored, tokenStore } = setup({ stored: 'r1', refresh: () => new Promise((resolve) => (release = resolve)) });
    store.setState({ status: 'signedIn', user });
    const pending = store.getState().accessToken();
    await vi.waitFor(() => expect(release).toBeTypeOf('function'));
    await store.getState().logout();
    release(result('r2'));
    await expect(pending).rejects.toBeInstanceOf(ApiError);
    expect(store.getState()).toMatchObject({ status: 'signedOut', user: null });
    expect(stored()).toBeNull();
    expect(tokenStore.save).not.toHaveBeenCalled();
    expect(localStorage.getItem(CACHED_USER_KEY)).toBeNull();
  });

  it('drops an answer whose token was being saved when the logout came, and clears it again', async () => {
    let saved!: () => void;
    let stored: string | null = 'r1';
    const tokenStore = {
      load: vi.fn(async () => stored),
      save: vi.fn((token: string) => new Promise<void>((resolve) => (saved = () => resolve(void (stored = token))))),
      clear: vi.fn(async () => void (stored = null)),
    };
    const client = { login: vi.fn(async () => result()), refresh: vi.fn(async () => result('r2')) };
    const store = createSessionStore({ client, tokenStore });
    const pending = store.getState().accessToken();
    await vi.waitFor(() => expect(tokenStore.save).toHaveBeenCalled());
    await store.getState().logout();
    saved();
    await expect(pending).rejects.toBeInstanceOf(ApiError);
    expect(store.getState().status).toBe('signedOut');
    expect(stored).toBeNull();
  });

  it('does not let the dropped answer sign out a user who signed in again meanwhile', async () => {
    let release!: (r: SignInResult) => void;
    const { store, stored } = setup({ stored: 'r1', refresh: () => new Promise((resolve) => (release = resolve)) });
    const pending = store.getState().accessToken();
    await vi.waitFor(() => expect(release).toBeTypeOf('function'));
    await store.getState().logout();
    await store.getState().login('dev@cantora.test', 'pw');
    release(result('late'));
    await expect(pending).rejects.toBeInstanceOf(ApiError);
    expect(store.getState().status).toBe('signedIn');
    expect(stored()).toBe('r2');
  });
});

