import './ShareDialog.css';
import { shareStore, useShare } from '../lyrics';
import { useT } from '../settings';
import { formatTime } from './timeText';

/** "Share with LRCLIB": what is sent and the consent to make it public, then the work and its outcome. */
export function ShareDialog() {
  const t = useT();
  const status = useShare((s) => s.status);
  const record = useShare((s) => s.record);
  const step = useShare((s) => s.step);
  const progress = useShare((s) => s.progress);
  const failure = useShare((s) => s.failure);
  if (status === 'closed' || !record) return null;
  const { cancel, close, share } = shareStore.getState();

  let failureText = '';
  if (failure) {
    if (failure.reason === 'refused') failureText = failure.message ? t('share.refused', { message: failure.message }) : t('share.refusedPlain');
    else if (failure.reason === 'rateLimited') failureText = t('share.rateLimited');
    else if (failure.reason === 'offline') failureText = t('share.offline');
    else failureText = t('share.failed', { message: failure.message });
  }

  const fields: [string, string][] = [
    [t('share.fieldTitle'), record.trackName],
    [t('share.fieldArtist'), record.artistName],
    [t('share.fieldAlbum'), record.albumName || '—'],
    [t('share.fieldDuration'), formatTime(record.duration)],
  ];

  return (
    <div className="share-backdrop">
      <div
        className="share"
        role="dialog"
        aria-modal="true"
        aria-labelledby="share-title"
        data-testid="share-dialog"
        data-status={status}
        onKeyDown={(event) => {
          // Escape stops the work if it runs, else closes; the lyrics stay as they are either way.
          if (event.key !== 'Escape') return;
          event.preventDefault();
          event.stopPropagation();
          if (status === 'working') cancel();
          else close();
        }}
      >
        <h3 id="share-title" className="share-title">
          {t('share.title')}
        </h3>
        {status === 'done' ? (
          <p className="share-done" role="status" data-testid="share-done">
            {t('share.done')}
          </p>
        ) : (
          <>
            <p className="share-body">{t('share.body')}</p>
            <dl className="share-fields">
              {fields.map(([name, value]) => (
                <div key={name} className="share-field">
                  <dt>{name}</dt>
                  <dd>{value}</dd>
                </div>
              ))}
            </dl>
            <div className="share-texts">
              <section>
                <h4>{t('share.plain')}</h4>
                <pre data-testid="share-plain">{record.plainLyrics}</pre>
              </section>
              <section>
                <h4>{t('share.synced')}</h4>
                <pre data-testid="share-synced">{record.syncedLyrics}</pre>
              </section>
            </div>
          </>
        )}
        {status === 'working' && (
          <div className="share-work" role="status" data-testid="share-work">
            <span>{t(step === 'solving' ? 'share.solving' : step === 'sending' ? 'share.sending' : 'share.asking')}</span>
            <span className="share-bar">
              <span className="share-bar-fill" style={{ width: `${Math.round(progress * 100)}%` }} />
            </span>
          </div>
        )}
        {status === 'failed' && (
          <p className="share-failed" role="alert" data-testid="share-failed">
            {failureText}
          </p>
        )}
        <div className="share-actions">
          {status === 'done' ? (
            <button type="button" className="btn btn-primary" autoFocus onClick={close} data-testid="share-close">
              {t('share.close')}
            </button>
          ) : status === 'working' ? (
            <button type="button" className="btn btn-outline" autoFocus onClick={cancel} data-testid="share-cancel">
              {t('share.cancel')}
            </button>
          ) : (
            <>
              <button type="button" className="btn btn-outline" onClick={close} data-testid="share-close">
                {t('share.cancel')}
              </button>
              <button type="button" className="btn btn-primary" autoFocus onClick={share} data-testid="share-send">
                {status === 'failed' ? t('share.again') : t('share.send')}
              </button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
