import { useMemo } from 'react';
import { shownLyrics, useLyricsStore, type ShownLyrics } from '../lyrics';
import { useSongKey } from '../player';
import { useSettings } from '../settings';
import { analysisSeam } from './analysisSeam';

/** The shown-lyrics bundle of the main window: lyrics store, analysis and settings combined. */
export function useShownLyrics(): ShownLyrics {
  const song = useSongKey();
  const lyricsSong = useLyricsStore((s) => s.song);
  const status = useLyricsStore((s) => s.status);
  const timed = useLyricsStore((s) => s.timed);
  const lang = useLyricsStore((s) => s.lang);
  const analysis = analysisSeam().useDocument();
  const analysisOn = useSettings((s) => s.analysisOn);
  const stored = useSettings((s) => (song !== null ? s.offsets[song] : undefined));
  return useMemo(
    () =>
      shownLyrics({
        song,
        lyrics: { song: lyricsSong, status, timed, lang },
        analysis,
        analysisOn,
        offsets: song !== null && stored !== undefined ? { [song]: stored } : {},
      }),
    [song, lyricsSong, status, timed, lang, analysis, analysisOn, stored],
  );
}
