import { KeyringUnavailableError } from '../bridge/host';
import { t } from '../settings';
import { ApiError, NetworkError } from './errors';

/** Looks a message key up in the interface language; views may pass their own translator. */
export type Translate = (key: string, values?: Record<string, string | number>) => string;

const tr: Translate = (key, values) => t(key, values);

/** The message for a sign-in that failed because the token could not be kept, or null. */
export function keyringErrorMessage(err: unknown, translate: Translate = tr): string | null {
  return err instanceof KeyringUnavailableError ? translate('login.errKeyring') : null;
}

/** Message for a failed e-mail and password sign-in. */
export function loginErrorMessage(err: unknown, translate: Translate = tr): string {
  const keyring = keyringErrorMessage(err, translate);
  if (keyring) return keyring;
  if (err instanceof NetworkError) return translate('login.errNetwork');
  if (err instanceof ApiError) {
    if (err.status === 401 && /social login/i.test(err.message)) return translate('login.errSocialOnly');
    if (err.status === 401) return translate('login.errWrong');
    if (err.status === 400) return translate('login.errInvalid');
    if (err.status === 429) return translate('login.errTooMany');
    return translate('login.errStatus', { status: err.status });
  }
  return translate('login.errGeneric');
}

/** Message for a failed upload-token sign-in. */
export function tokenLoginErrorMessage(err: unknown, translate: Translate = tr): string {
  const keyring = keyringErrorMessage(err, translate);
  if (keyring) return keyring;
  if (err instanceof NetworkError) return translate('login.errNetwork');
  if (err instanceof ApiError && err.status === 401) return translate('login.errToken');
  return translate('login.errGeneric');
}

interface TokensShortfall {
  required: number;
  available: number;
}

function insufficientTokens(err: unknown): TokensShortfall | null {
  if (!(err instanceof Error) || err.message !== 'insufficient_tokens') return null;
  const { required, available } = err as unknown as Partial<TokensShortfall>;
  return typeof required === 'number' ? { required, available: typeof available === 'number' ? available : 0 } : null;
}

/** Message for a failed lyric analysis. */
export function analyzeErrorMessage(err: unknown, translate: Translate = tr): string {
  const shortfall = insufficientTokens(err);
  if (shortfall) {
    return translate('analyze.errTokens', {
      required: shortfall.required,
      available: Math.max(0, shortfall.available),
    });
  }
  if (err instanceof NetworkError) return translate('analyze.errNetwork');
  return translate('analyze.errGeneric');
}

/** Message for a card that could not be saved. */
export function cardErrorMessage(err: unknown, translate: Translate = tr): string {
  if (err instanceof NetworkError) return translate('card.errNetwork');
  if (err instanceof ApiError) {
    if (err.status === 409) return translate('card.errFull');
    if (err.status === 413) return translate('card.errTooBig');
    if (err.code === 'forbidden_published') return translate('card.errPublished');
    if (err.status === 404) return translate('card.errNotFound');
  }
  return translate('card.errGeneric');
}
