import { MAX_LYRIC_LINES, lyricsStore } from '../lyrics';
import { formatNumber, settingsStore, t } from '../settings';
import { showToast } from '../views';

/** Says so once per load when the song's lyrics were cut to the lyrics limits. */
export function noticeCutLyrics(): () => void {
  return lyricsStore.subscribe((state, before) => {
    const cut = state.cut && state.status === 'ready';
    const was = before.cut && before.status === 'ready';
    if (cut && !was) {
      showToast(t('stage.cut', { count: formatNumber(MAX_LYRIC_LINES, settingsStore.getState().uiLang) }), 'error');
    }
  });
}
