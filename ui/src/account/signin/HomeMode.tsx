import { useState, type FormEvent } from 'react';
import { useT } from '../../settings';
import { loginErrorMessage } from '../messages';
import type { SignInMode } from './mode';

interface Props {
  appleOn: boolean;
  onMode: (mode: SignInMode) => void;
  login: (email: string, password: string) => Promise<void>;
}

export function HomeMode({ appleOn, onMode, login }: Props) {
  const t = useT();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ready = email.trim() !== '' && password !== '' && !busy;

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!ready) return;
    setBusy(true);
    setError(null);
    try {
      await login(email, password);
    } catch (err) {
      setError(loginErrorMessage(err, t));
    } finally {
      setBusy(false);
    }
  }

  return (
    <>
      <div className="signin-methods">
        <button type="button" className="signin-btn filled" onClick={() => onMode({ kind: 'qr' })}>
          {t('login.qr')}
        </button>
        {appleOn && (
          <button type="button" className="signin-btn" onClick={() => onMode({ kind: 'browser', provider: 'apple' })}>
            {t('login.apple')}
          </button>
        )}
        <button type="button" className="signin-btn" onClick={() => onMode({ kind: 'browser', provider: 'google' })}>
          {t('login.google')}
        </button>
      </div>
      <div className="signin-divider" role="separator">
        <span>{t('login.orEmail')}</span>
      </div>
      <form className="signin-form" onSubmit={submit} noValidate>
        <label className="signin-field">
          <span>{t('login.email')}</span>
          <input
            type="email"
            name="email"
            autoComplete="username"
            value={email}
            onChange={(e) => setEmail(e.target.value)}
          />
        </label>
        <label className="signin-field">
          <span>{t('login.password')}</span>
          <input
            type="password"
            name="password"
            autoComplete="current-password"
            value={password}
            onChange={(e) => setPassword(e.target.value)}
          />
        </label>
        {error && (
          <p className="signin-error" role="alert">
            {error}
          </p>
        )}
        <button type="submit" className="signin-btn" disabled={!ready}>
          {busy ? t('login.submitting') : t('login.submit')}
        </button>
      </form>
      <button type="button" className="signin-link" onClick={() => onMode({ kind: 'token' })}>
        {t('login.useToken')}
      </button>
      <p className="signin-foot">{t('login.noAccount')}</p>
    </>
  );
}
