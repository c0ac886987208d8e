import { IconClose, IconRefresh } from '../icons';
import { useT } from '../settings';
import { percentOf, updateStore, useUpdate } from '../update';
import './UpdateBar.css';

/** The pill at the top of the main window while an update is offered or downloading, until dismissed. */
export function UpdateBar() {
  const t = useT();
  const status = useUpdate((s) => s.status);
  const version = useUpdate((s) => s.version);
  const progress = useUpdate((s) => s.progress);
  const dismissed = useUpdate((s) => s.dismissed);
  if (dismissed || (status !== 'available' && status !== 'downloading')) return null;
  const downloading = status === 'downloading';
  return (
    <div className="update-bar" role="status" data-testid="update-bar">
      <IconRefresh size={16} className={downloading ? 'update-bar-icon spin' : 'update-bar-icon'} />
      {downloading ? (
        <span className="update-bar-text">{t('update.progress', { pct: percentOf(progress) })}</span>
      ) : (
        <>
          <span className="update-bar-text">{t('update.ready', { version: version ?? '' })}</span>
          <button type="button" className="btn btn-primary update-bar-install" onClick={() => void updateStore.getState().install()}>
            {t('update.install')}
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
