import type { Provider } from '../useBrowserSignIn';

/** Which step of signing in the sign-in view shows. */
export type SignInMode = { kind: 'home' } | { kind: 'token' } | { kind: 'qr' } | { kind: 'browser'; provider: Provider };
