import { useEffect, useMemo } from 'react';
import { useStore } from 'zustand';
import { useT } from '../../settings';
import { deviceDescription } from '../device';
import { serviceClient } from '../instances';
import { createQrFlow, formatCountdown, formatDeviceCode, type QrState } from '../qrFlow';
import { qrSvg } from '../qrSvg';
import type { SignInResult } from '../types';
import { BackLink } from './BackLink';

interface Props {
  onBack: () => void;
  adopt: (result: SignInResult) => Promise<void>;
}

function problemKey(state: QrState): string | null {
  switch (state.kind) {
    case 'expired':
      return 'login.qrExpired';
    case 'denied':
      return 'login.qrDenied';
    case 'error':
      if (state.message === 'keyring') return 'login.errKeyring';
      return state.message === 'network' ? 'common.network' : 'login.qrFailed';
    default:
      return null;
  }
}

export function QrMode({ onBack, adopt }: Props) {
  const t = useT();
  const flow = useMemo(
    () => createQrFlow({ client: serviceClient, describe: deviceDescription, adopt }),
    [adopt],
  );
  const state = useStore(flow, (s) => s.state);
  useEffect(() => {
    void flow.getState().start();
    return () => flow.getState().stop();
  }, [flow]);

  const url = state.kind === 'waiting' ? state.start.url : null;
  const svg = useMemo(() => (url === null ? null : qrSvg(url)), [url]);
  const problem = problemKey(state);

  return (
    <>
      <div className="signin-qr">
        {state.kind === 'starting' && <div className="signin-qr-box placeholder" aria-busy="true" />}
        {state.kind === 'waiting' && svg !== null && (
          <>
            <div
              className="signin-qr-box"
              role="img"
              aria-label={t('login.qrAria')}
              data-url={state.start.url}
              dangerouslySetInnerHTML={{ __html: svg }}
            />
            <ol className="signin-steps">
              <li>{t('login.qrStep1')}</li>
              <li>{t('login.qrStep2')}</li>
            </ol>
            <p className="signin-hint">
              {t.rich('login.qrManual', {
                code: <strong className="signin-code">{formatDeviceCode(state.start.code)}</strong>,
              })}
            </p>
            <p className="signin-timer">{t('login.qrExpiresIn', { time: formatCountdown(state.secondsLeft) })}</p>
          </>
        )}
        {problem !== null && (
          <>
            <p className="signin-error" role="alert">
              {t(problem)}
            </p>
            <button type="button" className="signin-btn filled" onClick={() => void flow.getState().start()}>
              {t('login.qrNew')}
            </button>
          </>
        )}
      </div>
      <BackLink onBack={onBack} />
    </>
  );
}
