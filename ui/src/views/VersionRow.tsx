import { inHost } from '../bridge';
import { IconRefresh } from '../icons';
import { useT } from '../settings';
import { FAILURE_TEXT_KEYS, updateStore, useUpdate, type UpdateStatus } from '../update';

const LABELS: Record<UpdateStatus, string> = {
  idle: 'update.check',
  checking: 'update.checking',
  available: 'update.install',
  downloading: 'update.downloading',
  none: 'update.none',
  error: 'update.error',
};


/** The account panel's version row; inside the host also the update button, whose label follows the flow,
 * and after a failure the reason. */
export function VersionRow({ host = inHost }: { host?: boolean }) {
  const t = useT();
  const status = useUpdate((s) => s.status);
  const current = useUpdate((s) => s.current);
  const failure = useUpdate((s) => (s.status === 'error' ? s.failure : null));
  const packaged = useUpdate((s) => s.packaged);
  const busy = status === 'checking' || status === 'downloading';
  const press = () => {
    const store = updateStore.getState();
    void (status === 'available' ? store.install() : store.check());
  };
  return (
    <div className="account-version" data-testid="account-version">
      <span className="account-version-text">Cantora {current ? `v${current}` : ''}</span>
      {host && packaged && (
        <span className="account-update-why" data-testid="update-packaged">
          {t('update.fromPackageManager')}
        </span>
      )}
      {host && !packaged && (
        <button type="button" className="btn btn-outline account-update" disabled={busy} onClick={press} data-status={status}>
          <IconRefresh size={14} className={status === 'checking' || status === 'downloading' ? 'spin' : undefined} />
          <span>{t(LABELS[status])}</span>
        </button>
      )}
      {host && failure && (
        <div className="account-update-why" data-testid="update-failure">
          {t(FAILURE_TEXT_KEYS[failure])}
        </div>
      )}
    </div>
  );
}
