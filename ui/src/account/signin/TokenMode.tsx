import { useState, type FormEvent } from 'react';
import { useT } from '../../settings';
import { tokenLoginErrorMessage } from '../messages';
import { BackLink } from './BackLink';

interface Props {
  onBack: () => void;
  loginWithToken: (token: string) => Promise<void>;
}

export function TokenMode({ onBack, loginWithToken }: Props) {
  const t = useT();
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ready = text.trim() !== '' && !busy;

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!ready) return;
    setBusy(true);
    setError(null);
    try {
      await loginWithToken(text);
    } catch (err) {
      setError(tokenLoginErrorMessage(err, t));
      setBusy(false);
    }
  }

  return (
    <>
      <form className="signin-form" onSubmit={submit}>
        <p className="signin-hint">{t('login.tokenHint')}</p>
        <label className="signin-field">
          <span>{t('login.tokenLabel')}</span>
          <textarea
            className="signin-token"
            autoFocus
            spellCheck={false}
            autoCapitalize="off"
            autoCorrect="off"
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
        </label>
        {error && (
          <p className="signin-error" role="alert">
            {error}
          </p>
        )}
        <button type="submit" className="signin-btn filled" disabled={!ready}>
          {busy ? t('login.submitting') : t('login.submit')}
        </button>
      </form>
      <BackLink onBack={onBack} />
    </>
  );
}
