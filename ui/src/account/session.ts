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

  const store = createStore<SessionState>()((set) => {
    async function adopt(result: SignInResult): Promise<void> {
      const checked = checkedResult(result);
      // Saved first: if the token cannot be kept, the attempt fails and nothing changes.
      await tokenStore.save(checked.refreshToken);
      cachedAccess = checked.accessToken;
      writeCachedUser(checked.user);
      set({ status: 'signedIn', user: checked.user, offline: false });
    }

    async function dropSession(): Promise<void> {
      cachedAccess = null;
      try {
        await tokenStore.clear();
      } catch {
        /* the next boot will find a token the service refuses, and drop it again */
      }
      removeCachedUser();
      set({ status: 'signedOut', user: null, offline: false });
    }

    function refreshSession(): Promise<string> {
      if (inFlight) return inFlight;
      const run = (async () => {
        const stored = await tokenStore.load();
        if (!stored) throw new ApiError(401, 'no session');
        const result = await client.refresh(stored);
        await adopt(result);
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
        await adopt(await client.login(email.trim(), password));
      },

      async loginWithToken(token) {
        await adopt(await client.refresh(token.trim()));
      },

      adopt,

      async logout() {
        await dropSession();
      },

      async accessToken() {
        if (cachedAccess && secondsUntilExpiry(cachedAccess) > ACCESS_MARGIN_SECONDS) return cachedAccess;
        try {
          return await refreshSession();
        } catch (err) {
          if (err instanceof ApiError && err.status === 401) await dropSession();
          throw err;
        }
      },
    };
  });
  return store;
}
