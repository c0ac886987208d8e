import { t } from '../settings';
import { DeepLinkWaitError } from './errors';
import { makePkce, randomBase64Url, type Pkce } from './pkce';
import type { SignInResult } from './types';

export const APPLE_RETURN_PREFIX = 'cantora://auth/apple';

export interface BrowserSignInDeps {
  client: {
    social(provider: string, idToken: string): Promise<SignInResult>;
    appleExchange(ticket: string, verifier: string): Promise<SignInResult>;
  };
  fetchFn: (input: string, init?: RequestInit) => Promise<Response>;
  openExternal: (url: string) => Promise<void>;
  waitForDeepLink: (prefix: string, signal?: AbortSignal) => Promise<URL>;
  serviceUrl: string;
  google: { clientId: string; authUrl: string; tokenUrl: string };
  makePkce?: () => Promise<Pkce>;
  randomState?: () => string;
}

const ignore = () => undefined;

/**
 * Opens the browser and waits for the return address. The wait starts before the browser opens, so a fast
 * return is not missed; both promises are handled from the moment they exist, leaving (the signal) ends the
 * run at once even while the browser is still opening, and the wait with its timer is released when the run ends.
 */
async function openAndWait(signal: AbortSignal, deps: BrowserSignInDeps, prefix: string, url: string): Promise<URL> {
  const own = new AbortController();
  const leave = () => own.abort();
  signal.addEventListener('abort', leave, { once: true });
  try {
    const back = deps.waitForDeepLink(prefix, own.signal);
    back.catch(ignore);
    const opening = deps.openExternal(url);
    opening.catch(ignore);
    await Promise.race([opening, back.then(ignore)]);
    return await back;
  } finally {
    signal.removeEventListener('abort', leave);
    own.abort();
  }
}

/** Google's installed-app redirect: the client id reversed, used as a URL scheme. */
export function googleRedirectUri(clientId: string): string {
  return `${clientId.split('.').reverse().join('.')}:/oauth2redirect`;
}

/** The authorization address with its query in the order Google documents. */
export function googleAuthorizationUrl(authUrl: string, clientId: string, challenge: string, state: string): string {
  const query = new URLSearchParams([
    ['client_id', clientId],
    ['redirect_uri', googleRedirectUri(clientId)],
    ['response_type', 'code'],
    ['scope', 'openid email profile'],
    ['code_challenge', challenge],
    ['code_challenge_method', 'S256'],
    ['state', state],
    ['prompt', 'select_account'],
  ]);
  return `${authUrl}${authUrl.includes('?') ? '&' : '?'}${query.toString()}`;
}

/** One Google sign-in in the system browser with PKCE, returning through the reversed-client-id scheme. */
export async function signInWithGoogle(signal: AbortSignal, deps: BrowserSignInDeps): Promise<SignInResult> {
  const { clientId, authUrl, tokenUrl } = deps.google;
  const pkce = await (deps.makePkce ?? makePkce)();
  const state = (deps.randomState ?? (() => randomBase64Url(16)))();
  const redirectUri = googleRedirectUri(clientId);
  // A run left before its PKCE pair was ready must not open the browser any more.
  if (signal.aborted) throw new DeepLinkWaitError('aborted');

  const url = await openAndWait(signal, deps, redirectUri, googleAuthorizationUrl(authUrl, clientId, pkce.challenge, state));

  const error = url.searchParams.get('error');
  if (error) throw new DeepLinkWaitError(error);
  const code = url.searchParams.get('code');
  if (url.searchParams.get('state') !== state || !code) throw new Error(t('login.googleBadReply'));

  const response = await deps.fetchFn(tokenUrl, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams([
      ['client_id', clientId],
      ['code', code],
      ['code_verifier', pkce.verifier],
      ['grant_type', 'authorization_code'],
      ['redirect_uri', redirectUri],
    ]).toString(),
    signal,
  });
  let answer: Record<string, unknown> = {};
  try {
    const parsed: unknown = JSON.parse(await response.text());
    if (parsed !== null && typeof parsed === 'object') answer = parsed as Record<string, unknown>;
  } catch {
    answer = {};
  }
  const idToken = typeof answer.id_token === 'string' ? answer.id_token : '';
  if (!response.ok || !idToken) {
    const description = answer.error_description;
    throw new Error(
      typeof description === 'string' && description ? description : t('login.providerFailed', { provider: 'Google' }),
    );
  }
  return deps.client.social('google', idToken);
}

/** One Apple sign-in, run by the service's web start page and returning to "cantora://auth/apple". */
export async function signInWithApple(signal: AbortSignal, deps: BrowserSignInDeps): Promise<SignInResult> {
  const pkce = await (deps.makePkce ?? makePkce)();
  if (signal.aborted) throw new DeepLinkWaitError('aborted');
  const url = await openAndWait(
    signal,
    deps,
    APPLE_RETURN_PREFIX,
    `${deps.serviceUrl.replace(/\/+$/, '')}/api/v1/auth/apple/web/start?challenge=${encodeURIComponent(pkce.challenge)}`,
  );
  const ticket = url.searchParams.get('ticket');
  if (!ticket) throw new Error(t('login.appleIncomplete'));
  return deps.client.appleExchange(ticket, pkce.verifier);
}
