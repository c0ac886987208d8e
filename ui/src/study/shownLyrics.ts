import { useMemo } from 'react';
import { lyricsStore, shownLyrics, useLyricsStore, type ShownLyrics } from '../lyrics';
import { playerStore, songKey, useSongKey } from '../player';
import { settingsStore, useSettings } from '../settings';
import { AnalysisStore, readyDocument, useAnalysis } from './instances';

/** The shown-lyrics bundle of the window: lyrics store, analysis and settings combined. */
export function useShownLyrics(): ShownLyrics {
  const song = useSongKey();
  const lyricsSong = useLyricsStore((s) => s.song);
  const status = useLyricsStore((s) => s.status);
  const timed = useLyricsStore((s) => s.timed);
  const lang = useLyricsStore((s) => s.lang);
  const analysis = useAnalysis(readyDocument);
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

/** The shown-lyrics bundle now, read from the stores (for reactions outside views). */
export function currentShownLyrics(): ShownLyrics {
  const { track } = playerStore.getState();
  const settings = settingsStore.getState();
  return shownLyrics({
    song: track ? songKey(track) : null,
    lyrics: lyricsStore.getState(),
    analysis: readyDocument(AnalysisStore.getState()),
    analysisOn: settings.analysisOn,
    offsets: settings.offsets,
  });
}

/** Calls the listener whenever the shown song, lines, language or offset change; returns the stop action. */
export function followShownLyrics(listener: (shown: ShownLyrics) => void): () => void {
  let last = currentShownLyrics();
  const check = () => {
    const next = currentShownLyrics();
    if (next.song === last.song && next.lines === last.lines && next.lang === last.lang && next.offset === last.offset) return;
    last = next;
    listener(next);
  };
  const stops = [
    playerStore.subscribe(check),
    lyricsStore.subscribe(check),
    settingsStore.subscribe(check),
    AnalysisStore.subscribe(check),
  ];
  return () => stops.forEach((stop) => stop());
}
