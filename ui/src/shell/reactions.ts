import { inHost, type WindowRole } from '../bridge';
import { followSongCandidates, followSongLyrics, followSongTiming } from '../lyrics';
import { mirrorOverlayStatus, receiveShownLines, sendShownLines } from '../overlay';
import { followNowPlaying, followPlayersSetting, playerStore } from '../player';
import { followReadyLyrics } from '../study';
import { followUpdateChecks } from '../update';
import { noticeCutLyrics } from './cutNotice';
import { noticeChoiceFallback } from './pinNotice';

/** Browser preview has no second window: the overlay page plays the demo and loads its lines itself. */
function overlayOnItsOwn(): (() => void)[] {
  playerStore.getState().setDemo(true);
  return [followSongLyrics(), followReadyLyrics()];
}

/**
 * The flows that join the stores of a window, started once for its role: the main window follows the
 * player (every player when the user asks for it), a song change loads its lyrics (and relists an open
 * candidate list, and sets an unfinished timing aside), ready lyrics start the analysis check, shown lines go to the overlay, a chosen record that
 * failed to load and lyrics cut to the limits are noticed, the overlay toggle mirrors the host and the update
 * checks run. The overlay window follows the player, mirrors
 * the overlay status and takes the lines the main window sends (in browser preview it loads them itself).
 * Returns the function that stops them all.
 */
export function startWindowReactions(role: WindowRole): () => void {
  const stops =
    role === 'main'
      ? [
          followPlayersSetting(),
          followNowPlaying(),
          followSongLyrics(),
          followSongCandidates(),
          followSongTiming(),
          followReadyLyrics(),
          sendShownLines(),
          noticeChoiceFallback(),
          noticeCutLyrics(),
          mirrorOverlayStatus(),
          followUpdateChecks(),
        ]
      : [followNowPlaying(), mirrorOverlayStatus(), ...(inHost ? [receiveShownLines()] : overlayOnItsOwn())];
  return () => stops.forEach((stop) => stop());
}
