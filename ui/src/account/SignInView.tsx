import { useEffect, useState } from 'react';
import { startWindowDrag } from '../bridge';
import { INTERFACE_LANGUAGES, isUiLang, setSettings, useSettings, useT } from '../settings';
import { runBrowserSignIn, serviceClient, sessionStore } from './instances';
import { BrowserMode } from './signin/BrowserMode';
import { HomeMode } from './signin/HomeMode';
import type { SignInMode } from './signin/mode';
import { QrMode } from './signin/QrMode';
import { TokenMode } from './signin/TokenMode';
import './SignInView.css';


/** Whether the service turned Apple sign-in on; hidden until it says so, and when it cannot be asked. */
function useAppleSignIn(): boolean {
  const [on, setOn] = useState(false);
  useEffect(() => {
    let live = true;
    serviceClient
      .config()
      .then((config) => {
        if (live) setOn(config?.cantora?.appleSignIn === true);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return on;
}

function LanguagePicker() {
  const t = useT();
  const uiLang = useSettings((s) => s.uiLang);
  return (
    <select
      className="signin-lang"
      aria-label={t('display.uiLang')}
      value={uiLang}
      onChange={(event) => {
        if (isUiLang(event.target.value)) setSettings({ uiLang: event.target.value });
      }}
    >
      {INTERFACE_LANGUAGES.map((lang) => (
        <option key={lang.code} value={lang.code} lang={lang.localeTag}>
          {lang.ownName}
        </option>
      ))}
    </select>
  );
}

/** The main window while signed out: five ways to a session. */
export function SignInView() {
  const t = useT();
  const [mode, setMode] = useState<SignInMode>({ kind: 'home' });
  const appleOn = useAppleSignIn();
  const home = () => setMode({ kind: 'home' });
  const { adopt, login, loginWithToken } = sessionStore.getState();

  return (
    <div className="signin" onMouseDown={startWindowDrag} data-drag-region data-testid="signin">
      <main className="signin-card" data-no-drag>
        <header className="signin-head">
          <div className="signin-wordmark">
            <span className="logo" style={{ width: 48, height: 32 }} aria-hidden="true" />
            <span>Cantora</span>
          </div>
          <p className="signin-tagline">{t('login.tagline')}</p>
        </header>
        {mode.kind === 'home' && (
          <HomeMode
            appleOn={appleOn}
            onMode={setMode}
            login={(email, password) => login(email, password)}
          />
        )}
        {mode.kind === 'token' && <TokenMode onBack={home} loginWithToken={(token) => loginWithToken(token)} />}
        {mode.kind === 'qr' && <QrMode onBack={home} adopt={adopt} />}
        {mode.kind === 'browser' && (
          <BrowserMode
            key={mode.provider}
            provider={mode.provider}
            onBack={home}
            run={runBrowserSignIn}
            adopt={adopt}
          />
        )}
        <LanguagePicker />
      </main>
    </div>
  );
}
