import { useEffect } from 'react';
import { useT } from '../settings';
import { autostartStore, useAutostart } from './autostart';

/** Start with the desktop: one switch, shown only where the host can do it. */
export function StartupSection() {
  const t = useT();
  const status = useAutostart((s) => s.status);
  const busy = useAutostart((s) => s.busy);
  const failure = useAutostart((s) => s.failure);
  useEffect(() => {
    void autostartStore.getState().load();
  }, []);
  if (!status?.supported) return null;
  return (
    <section className="panel-section" data-testid="startup-section">
      <label className="check">
        <input
          type="checkbox"
          checked={status.enabled}
          disabled={busy}
          onChange={(e) => void autostartStore.getState().setEnabled(e.currentTarget.checked)}
        />
        {t('display.autostart')}
      </label>
      {failure && (
        <p className="panel-note" role="alert">
          {t('display.autostartFailed', { reason: failure })}
        </p>
      )}
    </section>
  );
}
