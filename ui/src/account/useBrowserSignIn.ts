import { useCallback, useEffect, useRef, useState } from 'react';
import { t } from '../settings';
import { ApiError, DeepLinkWaitError, NetworkError } from './errors';
import { keyringErrorMessage } from './messages';
import type { SignInResult } from './types';

export type Provider = 'google' | 'apple';
export const PROVIDER_NAMES: Record<Provider, string> = { google: 'Google', apple: 'Apple' };

/** The text a failed browser sign-in shows, by the first matching kind of failure. */
export function browserFailureMessage(err: unknown, provider: Provider): string {
  const keyring = keyringErrorMessage(err);
  if (keyring) return keyring;
  if (err instanceof DeepLinkWaitError) {
    return err.message === 'timeout' ? t('login.browserTimeout') : t('login.browserCancelled');
  }
  if (err instanceof ApiError) return err.message;
  if (err instanceof NetworkError) return t('common.network');
  if (err instanceof Error && err.message) return err.message;
  return t('login.providerFailed', { provider: PROVIDER_NAMES[provider] });
}

/**
 * Runs one browser sign-in while the mode is shown; a retry aborts the running one first, and
 * leaving the mode aborts it. Failures of an aborted run show nothing.
 */
export function useBrowserSignIn(
  provider: Provider,
  run: (provider: Provider, signal: AbortSignal) => Promise<SignInResult>,
  adopt: (result: SignInResult) => Promise<void>,
) {
  // A failure belongs to its provider, so switching providers shows none until the new run fails.
  const [failure, setFailure] = useState<{ provider: Provider; message: string } | null>(null);
  const current = useRef<AbortController | null>(null);

  const launch = useCallback(() => {
    current.current?.abort();
    const controller = new AbortController();
    current.current = controller;
    void (async () => {
      try {
        const result = await run(provider, controller.signal);
        if (controller.signal.aborted) return;
        await adopt(result);
      } catch (err) {
        if (controller.signal.aborted) return;
        setFailure({ provider, message: browserFailureMessage(err, provider) });
      }
    })();
  }, [provider, run, adopt]);

  useEffect(() => {
    launch();
    return () => current.current?.abort();
  }, [launch]);

  const retry = useCallback(() => {
    setFailure(null);
    launch();
  }, [launch]);
  const error = failure !== null && failure.provider === provider ? failure.message : null;
  return { error, retry };
}
