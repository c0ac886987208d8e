import { createStore, type StoreApi } from 'zustand/vanilla';
import { ApiError } from './errors';
import type { Profile, TokenUsage } from './types';

export type ProfileStatus = 'idle' | 'loading' | 'ready' | 'error';

export interface ProfileState {
  profile: Profile | null;
  usage: TokenUsage | null;
  status: ProfileStatus;
  /** Refreshes profile and usage; the figures already held stay on screen meanwhile. */
  load(): Promise<void>;
  reset(): void;
}

export type ProfileStore = StoreApi<ProfileState>;

export interface ProfileDeps {
  client: {
    profile(accessToken: string): Promise<Profile>;
    tokenUsage(accessToken: string): Promise<TokenUsage>;
  };
  accessToken: () => Promise<string>;
}

/** The account's figures for the account panel. Loads that finish after a reset are dropped. */
export function createProfileStore({ client, accessToken }: ProfileDeps): ProfileStore {
  let generation = 0;
  return createStore<ProfileState>()((set, get) => ({
    profile: null,
    usage: null,
    status: 'idle',

    async load() {
      const mine = generation;
      if (!get().profile) set({ status: 'loading' });
      try {
        const token = await accessToken();
        const [profile, usage] = await Promise.all([
          client.profile(token),
          client.tokenUsage(token).catch(() => null),
        ]);
        if (mine !== generation) return;
        if (!profile || typeof profile !== 'object') throw new Error('unexpected profile answer');
        set({ profile, usage, status: 'ready' });
      } catch (err) {
        if (mine !== generation) return;
        const keep = get().profile !== null && !(err instanceof ApiError && err.status === 401);
        set({ status: keep ? 'ready' : 'error' });
      }
    },

    reset() {
      generation += 1;
      set({ profile: null, usage: null, status: 'idle' });
    },
  }));
}

/** Resets the profile whenever the session's user id changes (sign-in, sign-out, another account). */
export function followUserId(
  session: StoreApi<{ user: { id: string | number } | null }>,
  profile: ProfileStore,
): () => void {
  let last = session.getState().user?.id ?? null;
  return session.subscribe((state) => {
    const id = state.user?.id ?? null;
    if (id === last) return;
    last = id;
    profile.getState().reset();
  });
}
