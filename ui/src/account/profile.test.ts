import { describe, expect, it, vi } from 'vitest';
import { createStore } from 'zustand/vanilla';
import { ApiError, NetworkError } from './errors';
import { createProfileStore, followUserId } from './profile';

const profile = { displayName: 'Dev', tokenBalance: 12345 };
const usage = { usage: { lyrics_analysis: 20 }, weekTotal: 30, weekLabel: 'Dec 21 – Dec 27' };

function store(overrides: Partial<{ profile: () => Promise<unknown>; tokenUsage: () => Promise<unknown>; token: () => Promise<string> }> = {}) {
  const client = {
    profile: vi.fn(overrides.profile ?? (async () => profile)),
    tokenUsage: vi.fn(overrides.tokenUsage ?? (async () => usage)),
  };
  return { s: createProfileStore({ client: client as never, accessToken: overrides.token ?? (async () => 'tok') }), client };
}

describe('ProfileStore', () => {
  it('loads profile and usage together', async () => {
    const { s, client } = store();
    const loading = s.getState().load();
    expect(s.getState().status).toBe('loading');
    await loading;
    expect(s.getState()).toMatchObject({ profile, usage, status: 'ready' });
    expect(client.profile).toHaveBeenCalledWith('tok');
  });

  it('a failed usage request alone only blanks the usage', async () => {
    const { s } = store({ tokenUsage: () => Promise.reject(new NetworkError('down')) });
    await s.getState().load();
    expect(s.getState()).toMatchObject({ profile, usage: null, status: 'ready' });
  });

  it.each([
    ['no figures yet, network failure', false, new NetworkError('down'), 'error'],
    ['figures held, network failure', true, new NetworkError('down'), 'ready'],
    ['figures held, 401', true, new ApiError(401, 'no'), 'error'],
  ])('%s → %s', async (_, held, failure, status) => {
    let fail = false;
    const { s } = store({ profile: () => (fail ? Promise.reject(failure) : Promise.resolve(profile)) });
    if (held) await s.getState().load();
    fail = true;
    await s.getState().load();
    expect(s.getState().status).toBe(status);
    expect(s.getState().profile).toEqual(held ? profile : null);
  });

  it('resets on every change of user id and drops loads begun before it', async () => {
    const session = createStore<{ user: { id: string } | null }>()(() => ({ user: { id: 'a' } }));
    let release!: (p: unknown) => void;
    const { s, client } = store({ profile: () => new Promise((resolve) => (release = resolve)) });
    followUserId(session, s);
    const pending = s.getState().load();
    await vi.waitFor(() => expect(client.profile).toHaveBeenCalled());
    session.setState({ user: { id: 'b' } });
    expect(s.getState()).toMatchObject({ profile: null, usage: null, status: 'idle' });
    release(profile);
    await pending;
    expect(s.getState().profile).toBeNull();
  });
});
