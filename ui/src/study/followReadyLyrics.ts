import type { TimedLine } from '../lyrics';
import { lyricsStore } from '../lyrics';
import { playerStore, songKey } from '../player';
import { settingsStore } from '../settings';
import { AnalysisStore } from './instances';

/** The current song's timed lines while they are ready and not empty, else null. */
function readyLines(): readonly TimedLine[] | null {
  const { track } = playerStore.getState();
  const { song, status, timed } = lyricsStore.getState();
  const key = track ? songKey(track) : null;
  return key !== null && song === key && status === 'ready' && timed && timed.length > 0 ? timed : null;
}

/**
 * Ready lyrics start the analysis check; lines going away reset it. Runs once now and again whenever the
 * ready lines, their language or the explanation language change; returns the stop action.
 */
export function followReadyLyrics(): () => void {
  let last: { ready: readonly TimedLine[] | null; lang: string; gloss: string } | null = null;
  const check = () => {
    const next = { ready: readyLines(), lang: lyricsStore.getState().lang, gloss: settingsStore.getState().gloss };
    if (last && next.ready === last.ready && next.lang === last.lang && next.gloss === last.gloss) return;
    last = next;
    if (next.ready) void AnalysisStore.getState().check(next.lang, next.ready);
    else AnalysisStore.getState().reset();
  };
  check();
  const stops = [playerStore.subscribe(check), lyricsStore.subscribe(check), settingsStore.subscribe(check)];
  return () => stops.forEach((stop) => stop());
}
