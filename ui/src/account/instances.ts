import { useStore } from 'zustand';
import { buildSettings } from '../config';
import { hostFetch, inHost, listenEvent, openExternal, sessionTokenStore, setReportedUser } from '../bridge';
import { signInWithApple, signInWithGoogle, type BrowserSignInDeps } from './browserSignIn';
import { ServiceClient } from './client';
import { createDeepLinkWaiter } from './deepLink';
import { createProfileStore, followUserId, type ProfileState } from './profile';
import { createSessionStore, type SessionState } from './session';

/** The one service client of the window. */
export const serviceClient = new ServiceClient((input, init) => hostFetch(input, init), buildSettings.serviceUrl);

/** The window's account session. Only the main window boots it. */
export const sessionStore = createSessionStore({ client: serviceClient, tokenStore: sessionTokenStore });

/** A valid access token for a service call; signs out on a refused refresh token. */
export function accessToken(): Promise<string> {
  return sessionStore.getState().accessToken();
}

export function useSession<T>(selector: (state: SessionState) => T): T {
  return useStore(sessionStore, selector);
}

/** Waits for a deep link that begins with the prefix; in browser preview only a time limit or abort ends it. */
export const waitForDeepLink = createDeepLinkWaiter(
  inHost
    ? (deliver) => {
        void listenEvent<string[]>('deep-link://new-url', (event) => {
          if (Array.isArray(event.payload)) deliver(event.payload);
        }).catch(() => undefined);
      }
    : null,
);

export const profileStore = createProfileStore({ client: serviceClient, accessToken });

export function useProfile<T>(selector: (state: ProfileState) => T): T {
  return useStore(profileStore, selector);
}

function browserDeps(): BrowserSignInDeps {
  return {
    client: serviceClient,
    fetchFn: (input, init) => hostFetch(input, init),
    openExternal,
    waitForDeepLink,
    serviceUrl: buildSettings.serviceUrl,
    google: {
      clientId: buildSettings.googleClientId,
      authUrl: buildSettings.googleAuthUrl,
      tokenUrl: buildSettings.googleTokenUrl,
    },
  };
}

/** The browser sign-in of a provider, with the window's own dependencies. */
export function runBrowserSignIn(provider: 'google' | 'apple', signal: AbortSignal) {
  return provider === 'google' ? signInWithGoogle(signal, browserDeps()) : signInWithApple(signal, browserDeps());
}

let followingStarted = false;

/** Keeps the profile and the error reporter's user on the session's user id. Safe to call more than once. */
export function followSessionUser(): void {
  if (followingStarted) return;
  followingStarted = true;
  followUserId(sessionStore, profileStore);
  setReportedUser(sessionStore.getState().user?.id ?? null);
  let last = sessionStore.getState().user?.id ?? null;
  sessionStore.subscribe((state) => {
    const id = state.user?.id ?? null;
    if (id === last) return;
    last = id;
    setReportedUser(id);
  });
}

followSessionUser();
