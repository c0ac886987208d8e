import { useId } from 'react';
import { useT } from '../../settings';
import type { SignInResult } from '../types';
import { PROVIDER_NAMES, useBrowserSignIn, type Provider } from '../useBrowserSignIn';
import { BackLink } from './BackLink';

interface Props {
  provider: Provider;
  onBack: () => void;
  run: (provider: Provider, signal: AbortSignal) => Promise<SignInResult>;
  adopt: (result: SignInResult) => Promise<void>;
}

export function BrowserMode({ provider, onBack, run, adopt }: Props) {
  const t = useT();
  const { error, retry } = useBrowserSignIn(provider, run, adopt);
  const hint = useId();
  return (
    <>
      <div className="signin-browser">
        {error === null ? (
          <>
            <div className="signin-spinner" role="progressbar" aria-busy="true" aria-labelledby={hint} />
            <p className="signin-hint" id={hint}>{t('login.browserWaiting', { provider: PROVIDER_NAMES[provider] })}</p>
          </>
        ) : (
          <>
            <p className="signin-error" role="alert">
              {error}
            </p>
            <button type="button" className="signin-btn filled" onClick={retry}>
              {t('common.retry')}
            </button>
          </>
        )}
      </div>
      <BackLink onBack={onBack} />
    </>
  );
}
