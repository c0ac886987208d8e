// Account: service client, session, sign-in flows and views, profile. The one import point for other folders.
import type { StoreApi } from 'zustand/vanilla';
import { profileStore, sessionStore } from './instances';
import type { ProfileState } from './profile';
import type { SessionState } from './session';

export { ServiceClient } from './client';
export type { FetchFunction } from './client';
export { ApiError, NetworkError, DeepLinkWaitError } from './errors';
export { secondsUntilExpiry } from './expiry';
export { loginErrorMessage, tokenLoginErrorMessage, analyzeErrorMessage, cardErrorMessage } from './messages';
export type { Translate } from './messages';
export type {
  AccountUser,
  SignInResult,
  ServiceConfig,
  DeviceStart,
  DevicePollAnswer,
  Profile,
  TokenUsage,
  Deck,
  CardRequest,
  CardAnswer,
  AnalyzeRequest,
  AnalyzeAnswer,
} from './types';
export { createSessionStore } from './session';
export type { SessionState, SessionStatus, SessionDeps } from './session';
export { CACHED_USER_KEY } from './cachedUser';
export { createDeepLinkWaiter, DEEP_LINK_TIMEOUT_MS } from './deepLink';
export { makePkce, pkceChallenge, randomBase64Url } from './pkce';
export type { Pkce } from './pkce';
export {
  signInWithGoogle,
  signInWithApple,
  googleRedirectUri,
  googleAuthorizationUrl,
  APPLE_RETURN_PREFIX,
} from './browserSignIn';
export type { BrowserSignInDeps } from './browserSignIn';
export { deviceDescription } from './device';
export type { DeviceDescription } from './device';
export { qrSvg, qrModeFor, qrSymbolInfo } from './qrSvg';
export { createQrFlow, formatCountdown, formatDeviceCode, secondsUntil, QR_POLL_MS } from './qrFlow';
export type { QrFlow, QrState, QrFlowDeps } from './qrFlow';
export { createProfileStore, followUserId } from './profile';
export type { ProfileState, ProfileStatus, ProfileDeps } from './profile';
export {
  serviceClient,
  sessionStore,
  accessToken,
  useSession,
  waitForDeepLink,
  profileStore,
  useProfile,
  runBrowserSignIn,
  followSessionUser,
} from './instances';
export { SignInView } from './SignInView';

/** The window's session store (state and operations). */
export const SessionStore = sessionStore;
export type SessionStore = StoreApi<SessionState>;
/** The window's profile store. */
export const ProfileStore = profileStore;
export type ProfileStore = StoreApi<ProfileState>;
