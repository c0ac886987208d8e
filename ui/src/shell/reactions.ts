import type { WindowRole } from '../bridge';
import { followSongCandidates, followSongLyrics } from '../lyrics';
import { sendShownLines } from '../overlay';
import { followNowPlaying } from '../player';
import { followReadyLyrics } from '../study';
import { updateChecks } from '../views';
import { mirrorOverlayStatus } from './overlayStatus';
import { noticeChoiceFallback } from './pinNotice';

/**
 * The flows that join the stores of a window, started once for its role: the main window follows the
 * player, a song change loads its lyrics (and relists an open candidate list), ready lyrics start the
 * analysis check, shown lines go to the overlay, a chosen record that failed to load is noticed, the
 * overlay toggle mirrors the host and the update checks run. The overlay window starts none yet.
 * Returns the function that stops them all.
 */
export function startWindowReactions(role: WindowRole): () => void {
  const stops =
    role === 'main'
      ? [
          followNowPlaying(),
          followSongLyrics(),
          followSongCandidates(),
          followReadyLyrics(),
          sendShownLines(),
          noticeChoiceFallback(),
          mirrorOverlayStatus(),
          updateChecks.get()(),
        ]
      : [];
  return () => stops.forEach((stop) => stop());
}
