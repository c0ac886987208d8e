import { lyricsStore } from '../lyrics';
import { t } from '../settings';
import { showToast } from '../views';

/** Says so once per load when the song's chosen lyrics could not be loaded and the automatic match is shown. */
export function noticeChoiceFallback(): () => void {
  return lyricsStore.subscribe((state, before) => {
    const failed = state.pinFailed && state.status === 'ready';
    const was = before.pinFailed && before.status === 'ready';
    if (failed && !was) showToast(t('wrong.pinFailed'), 'error');
  });
}
