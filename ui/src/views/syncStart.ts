import { lyricsStore, syncStore, type SyncStart } from '../lyrics';
import { playerStore } from '../player';

/** Starts timing the current song: its plain lyrics, its synced ones to fix, or lines the user writes first. */
export function startSync(from: SyncStart): void {
  const track = playerStore.getState().track;
  if (!track) return;
  const { result, plain } = lyricsStore.getState();
  let text = '';
  if (from === 'fix' && result?.kind === 'synced') text = result.lrc;
  else if (from === 'plain') text = result?.kind === 'plain' ? result.text : (plain ?? []).join('\n');
  syncStore.getState().begin(track, from, text);
}

/** Takes up the current song's unfinished timing. */
export function continueSync(): void {
  const track = playerStore.getState().track;
  if (track) syncStore.getState().resume(track);
}
