import { useCallback, useEffect, useRef, useState } from 'react';
import { t } from '../settings';
import { ApiError, DeepLinkWaitError, NetworkError } from './errors';
import type { SignInResult } from './types';

export type Provider = 'google' | 'apple';
export const PROVIDER_NAMES: Record<Provider, string> = { google: 'Google', apple: 'Apple' };

/** The text a failed browser sign-in shows, by the first matching kind of failure. */
export function browserFailureMessage(err: unknown, provider: Provider): string {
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
  const [error, setError] = useState<string | null>(null);
  const current = useRef<AbortController | null>(null);

  const start = useCallback(() => {
    current.current?.abort();
    const controller = new AbortController();
    current.current = controller;
    setError(null);
    void (async () => {
      try {
        const result = await run(provider, controller.signal);
        if (controller.signal.aborted) return;
        await adopt(result);
      } catch (err) {
        if (controller.signal.aborted) return;
        setError(browserFailureMessage(err, provider));
      }
    })();
  }, [provider, run, adopt]);

  useEffect(() => {
    start();
    return () => current.current?.abort();
  }, [start]);

  return { error, retry: start };
}
