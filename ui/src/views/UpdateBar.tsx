import { IconClose, IconRefresh } from '../icons';
import { useT } from '../settings';
import { FAILURE_TEXT_KEYS, percentOf, updateStore, useUpdate } from '../update';
import './UpdateBar.css';

/** The pill at the top of the main window while an update is offered, downloading or failed to install,
 * until dismissed. */
export function UpdateBar() {
  const t = useT();
  const status = useUpdate((s) => s.status);
  const version = useUpdate((s) => s.version);
  const progress = useUpdate((s) => s.progress);
  const dismissed = useUpdate((s) => s.dismissed);
  const failure = useUpdate((s) => (s.status === 'error' && s.failedStep === 'install' ? s.failure : null));
  if (dismissed || (status !== 'available' && status !== 'downloading' && !failure)) return null;
  const downloading = status === 'downloading';
  return (
    <div className="update-bar" role="status" data-testid="update-bar">
      <IconRefresh size={16} className={downloading ? 'update-bar-icon spin' : 'update-bar-icon'} />
      {downloading ? (
        <span className="update-bar-text">{t('update.progress', { pct: percentOf(progress) })}</span>
      ) : (
        <>
          <span className="update-bar-text">{failure ? t(FAILURE_TEXT_KEYS[failure]) : t('update.ready', { version: version ?? '' })}</span>
          <button type="button" className="btn btn-primary update-bar-install" onClick={() => void updateStore.getState().install()}>
            {failure ? t('common.retry') : t('update.install')}
          </button>
          <button
            type="button"
            className="update-bar-later"
            title={t('update.later')}
            aria-label={t('update.later')}
            onClick={() => updateStore.getState().dismiss()}
          >
            <IconClose size={14} />
          </button>
        </>
      )}
    </div>
  );
}
