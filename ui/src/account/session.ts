import { createStore, type StoreApi } from 'zustand/vanilla';
import { ApiError, NetworkError } from './errors';
import { secondsUntilExpiry } from './expiry';
import { readCachedUser, removeCachedUser, writeCachedUser } from './cachedUser';
import type { AccountUser, SignInResult } from './types';

export type SessionStatus = 'booting' | 'signedIn' | 'signedOut';

export interface SessionState {
  status: SessionStatus;
  user: AccountUser | null;
  offline: boolean;
  boot(): Promise<void>;
  login(email: string, password: string): Promise<void>;
  loginWithToken(token: string): Promise<void>;
  adopt(result: SignInResult): Promise<void>;
  logout(): Promise<void>;
  accessToken(): Promise<string>;
}

export type SessionStore = StoreApi<SessionState>;

export interface SessionDeps {
  client: {
    login(email: string, password: string): Promise<SignInResult>;
    refresh(refreshToken: string): Promise<SignInResult>;
  };
  tokenStore: {
    load(): Promise<string | null>;
    save(token: string): Promise<void>;
    clear(): Promise<void>;
  };
}

/** Tokens remaining for at most this long are refreshed before use. */
const ACCESS_MARGIN_SECONDS = 60;

function checkedResult(result: unknown): SignInResult {
  const r = result as Partial<SignInResult> | null;
  if (
    !r ||
    typeof r.accessToken !== 'string' ||
    typeof r.refreshToken !== 'string' ||
    !r.user ||
    typeof r.user !== 'object'
  ) {
    throw new Error('The service sent an unexpected sign-in answer.');
  }
  return r as SignInResult;
}

/**
 * The account session: who is signed in and how to get a valid access token.
 * The access token lives in memory only; the refresh token goes only to the token store.
 */
export function createSessionStore({ client, tokenStore }: SessionDeps): SessionStore {
  let cachedAccess: string | null = null;
  let inFlight: Promise<string> | null = null;
  // Each sign-in and each logout starts a new generation; answers of an older one are dropped.
  let generation = 0;

  const ended = () => new ApiError(401, 'signed out');

  const store = createStore<SessionState>()((set, get) => {
    async function adoptFor(gen: number, result: SignInResult): Promise<void> {
      const checked = checkedResult(result);
      if (gen !== generation) throw ended();
      // Saved first: if the token cannot be kept, the attempt fails and nothing changes.
      await tokenStore.save(checked.refreshToken);
      if (gen !== generation) {
        // A logout came while saving: take the token out again unless someone signed in since.
        if (get().status === 'signedOut') await clearStoredToken();
        throw ended();
      }
      cachedAccess = checked.accessToken;
      writeCachedUser(checked.user);
      set({ status: 'signedIn', user: checked.user, offline: false });
    }

    /** A new sign-in: answers still on their way for the session before it no longer count. */
    function adopt(result: SignInResult): Promise<void> {
      generation++;
      inFlight = null;
      return adoptFor(generation, result);
    }

    async function clearStoredToken(): Promise<void> {
      try {
        await tokenStore.clear();
      } catch {
        /* the next boot will find a token the service refuses, and drop it again */
      }
    }

    async function dropSession(): Promise<void> {
      generation++;
      inFlight = null;
      cachedAccess = null;
      await clearStoredToken();
      removeCachedUser();
      set({ status: 'signedOut', user: null, offline: false });
    }

    function refreshSession(): Promise<string> {
      if (inFlight) return inFlight;
      const gen = generation;
      const run = (async () => {
        const stored = await tokenStore.load();
        if (gen !== generation) throw ended();
        if (!stored) throw new ApiError(401, 'no session');
        const result = await client.refresh(stored);
        await adoptFor(gen, result);
        return result.accessToken;
      })();
      inFlight = run;
      const settle = () => {
        if (inFlight === run) inFlight = null;
      };
      run.then(settle, settle);
      return run;
    }

    return {
      status: 'booting',
      user: null,
      offline: false,

      async boot() {
        let stored: string | null = null;
        try {
          stored = await tokenStore.load();
        } catch {
          stored = null;
        }
        if (!stored) {
          set({ status: 'signedOut', user: null, offline: false });
          return;
        }
        try {
          await refreshSession();
        } catch (err) {
          const cached = readCachedUser();
          if (!(err instanceof ApiError && err.status === 401) && cached) {
            set({ status: 'signedIn', user: cached, offline: err instanceof NetworkError });
          } else {
            await dropSession();
          }
        }
      },

      async login(email, password) {
        const result = await client.login(email.trim(), password);
        await adopt(result);
      },

      async loginWithToken(token) {
        const result = await client.refresh(token.trim());
        await adopt(result);
      },

      adopt,

      async logout() {
        await dropSession();
      },

      async accessToken() {
        if (cachedAccess && secondsUntilExpiry(cachedAccess) > ACCESS_MARGIN_SECONDS) return cachedAccess;
        const gen = generation;
        try {
          return await refreshSession();
        } catch (err) {
          // A refused token ends this session only; a newer one (after logout or sign-in) stays.
          if (err instanceof ApiError && err.status === 401 && gen === generation) await dropSession();
          throw err;
        }
      },
    };
  });
  return store;
}
