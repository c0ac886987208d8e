import { lyricsStore, shareStore, useLyricsStore } from '../lyrics';
import { playerStore } from '../player';
import { settingsStore, useT } from '../settings';
import { lrcFileName, saveLrc } from './saveLrc';
import { showToast } from './toast';

/** Above a timing the user made: save it as a file, share it with the library, or go back to what was there. */
export function MadeTimingBar() {
  const t = useT();
  const lrc = useLyricsStore((s) => (s.status === 'ready' && s.result?.kind === 'synced' && s.result.origin === 'made' ? s.result.lrc : null));
  if (lrc === null) return null;
  const track = () => playerStore.getState().track;

  const save = async () => {
    const current = track();
    if (!current) return;
    const name = lrcFileName(current);
    const outcome = await saveLrc(name, lrc, settingsStore.getState().lyricsFolder.trim(), t('made.saveTitle'));
    if (outcome.kind === 'saved') showToast(t('made.saved', { name: outcome.where }));
    else if (outcome.kind === 'failed') showToast(t('made.saveFailed', { reason: outcome.message }), 'error');
  };

  return (
    <div className="made-bar" data-testid="made-bar">
      <button type="button" className="btn btn-outline" onClick={() => void save()} data-testid="made-save">
        {t('made.save')}
      </button>
      <button
        type="button"
        className="btn btn-outline"
        onClick={() => {
          const current = track();
          if (current) shareStore.getState().open(current, lrc);
        }}
        data-testid="made-share"
      >
        {t('share.button')}
      </button>
      <button
        type="button"
        className="btn link-btn"
        title={t('made.removeTitle')}
        onClick={() => {
          const current = track();
          if (current) lyricsStore.getState().removeMadeTiming(current);
        }}
        data-testid="made-remove"
      >
        {t('made.remove')}
      </button>
    </div>
  );
}
