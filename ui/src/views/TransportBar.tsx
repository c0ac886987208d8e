import { useEffect, useRef, type MouseEvent } from 'react';
import { useSongKey } from '../player';
import { lyricsStore, nextFillChange, useLyricsStore, wholePixelFill, type PartBox } from '../lyrics';
import { currentPosition, playerStore, progressSeekTarget, usePlayerStore } from '../player';
import { setOffset, songOffset, useSettings, useT } from '../settings';
import { IconNext, IconPause, IconPlay, IconPrev } from '../icons';
import { documentFillEngine, NOTHING_DUE, type FillWait } from '../fill';
import { ImportButton } from './ImportButton';
import { formatOffset, formatTime } from './timeText';
import './TransportBar.css';

const OFFSET_STEP = 0.25;

/** The progress track in device pixels, or null before it is laid out. */
function progressBox(track: HTMLElement | null): PartBox | null {
  const rect = track?.getBoundingClientRect();
  if (!rect || rect.width <= 0) return null;
  const ratio = window.devicePixelRatio || 1;
  return { x: rect.left * ratio, w: rect.width * ratio };
}

/** The elapsed clock's width in characters: as wide as the longest time it shows (the song's length). */
function clockWidth(duration: number): number {
  return Math.max(4, formatTime(duration).length);
}

/** The footer: player buttons, times, progress, the song's offset and where the lyrics came from. */
export function TransportBar({ onWrongLyrics }: { onWrongLyrics?: () => void } = {}) {
  const t = useT();
  const hasTrack = usePlayerStore((s) => s.track !== null);
  const source = usePlayerStore((s) => s.track?.source ?? null);
  const playing = usePlayerStore((s) => s.track?.playing ?? false);
  const duration = usePlayerStore((s) => s.track?.duration ?? 0);
  const songKey = useSongKey();
  const offset = useSettings((s) => songOffset(s.offsets, songKey));
  const origin = useLyricsStore((s) =>
    songKey !== null && s.song === songKey && s.status === 'ready' && s.result?.kind === 'synced' ? s.result.origin : null,
  );
  const realPlayer = hasTrack && source !== 'demo';
  // What the library or the user's files gave can be the wrong one; an import or the demo is the user's or ours.
  const fromLibrary = useLyricsStore((s) => {
    if (songKey === null || s.song !== songKey || s.status !== 'ready' || !s.result) return false;
    const kind = s.result.kind;
    return (kind === 'synced' || kind === 'plain') ? s.result.origin !== 'import' && s.result.origin !== 'demo' : kind === 'instrumental';
  });

  const elapsed = useRef<HTMLSpanElement>(null);
  const bar = useRef<HTMLDivElement>(null);
  const fill = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let shownSecond = -1;
    let shownFill = '';
    let box: PartBox | null = null;
    let clockTimer: number | undefined;
    // Drawn at the rate it visibly moves: the clock text once a second, the bar once per device pixel; both in
    // the frames of the document's one fill engine.
    const draw = (): FillWait => {
      const state = playerStore.getState();
      const position = state.track ? currentPosition() : 0;
      const length = state.clock?.duration ?? state.track?.duration ?? 0;
      const second = Math.max(0, Math.floor(position));
      if (second !== shownSecond) {
        shownSecond = second;
        // The bar's box is read once a second, not in every frame.
        box = progressBox(fill.current?.parentElement ?? null);
        // The new text goes in right after this frame, in a frame of its own: painting without compositing, a
        // text that lays out in the same frame as a moving fill band repaints the whole stage.
        const text = formatTime(position);
        window.clearTimeout(clockTimer);
        clockTimer = window.setTimeout(() => {
          // Its text node changes in place: replacing the node repaints the buttons beside it too.
          const node = elapsed.current?.firstChild;
          if (node instanceof Text) node.data = text;
          else if (elapsed.current) elapsed.current.textContent = text;
        });
        bar.current?.setAttribute('aria-valuenow', String(Math.min(second, Math.max(0, Math.floor(length)))));
        bar.current?.setAttribute('aria-valuetext', text);
      }
      const ratio = state.track && length > 0 ? Math.min(1, Math.max(0, position / length)) : 0;
      const scale = `scaleX(${Math.round(wholePixelFill(ratio, box) * 1e6) / 1e6})`;
      if (scale !== shownFill && fill.current) {
        shownFill = scale;
        fill.current.style.transform = scale;
      }
      if (!state.track) return NOTHING_DUE;
      const nextPixel = length > 0 ? nextFillChange({ text: '', a: 0, b: length }, 0, 1, box, position) - position : Infinity;
      // The next second is a move too: drawn in the fill's next frame (at most one capped frame late), not in a
      // frame of its own.
      return { move: Math.min(nextPixel, second + 1 - position) * 1000, due: Infinity };
    };
    const remove = documentFillEngine().add({ draw });
    return () => {
      remove();
      window.clearTimeout(clockTimer);
    };
  }, []);

  const seekFromBar = (event: MouseEvent<HTMLDivElement>) => {
    const rect = event.currentTarget.getBoundingClientRect();
    const target = progressSeekTarget(rect.width > 0 ? (event.clientX - rect.left) / rect.width : 0, duration);
    if (target !== null && hasTrack) playerStore.getState().seek(target);
  };

  const nudge = (delta: number) => songKey !== null && setOffset(songKey, offset + delta);
  const track = () => playerStore.getState().track;

  return (
    <footer className="transport" data-testid="transport">
      <div className="transport-buttons">
        {realPlayer && (
          <button type="button" className="btn icon-btn" title={t('player.prev')} aria-label={t('player.prev')} onClick={() => playerStore.getState().skip('previous')}>
            <IconPrev size={17} />
          </button>
        )}
        <button
          type="button"
          className="btn play-btn"
          title={t('player.playPause')}
          aria-label={t('player.playPause')}
          disabled={!hasTrack}
          data-playing={playing ? 'true' : 'false'}
          onClick={() => playerStore.getState().playPause()}
        >
          {playing ? <IconPause size={17} /> : <IconPlay size={17} />}
        </button>
        {realPlayer && (
          <button type="button" className="btn icon-btn" title={t('player.next')} aria-label={t('player.next')} onClick={() => playerStore.getState().skip('next')}>
            <IconNext size={17} />
          </button>
        )}
      </div>
      <span ref={elapsed} className="time elapsed" style={{ width: `${clockWidth(hasTrack ? duration : 0)}ch` }} data-testid="elapsed">
        0:00
      </span>
      <div
        ref={bar}
        className="progress"
        role="slider"
        tabIndex={hasTrack ? 0 : -1}
        aria-label={t('player.progress')}
        aria-valuemin={0}
        aria-valuemax={hasTrack ? duration : 0}
        aria-valuenow={0}
        onClick={seekFromBar}
        data-testid="progress"
      >
        <div className="progress-track">
          <div ref={fill} className="progress-fill" />
        </div>
      </div>
      <span className="time" data-testid="length">
        {formatTime(hasTrack ? duration : 0)}
      </span>
      <div className="offset-group" title={t('offset.title')}>
        <span className="offset-label">{t('offset.label')}</span>
        <button type="button" className="btn" aria-label={t('offset.later')} disabled={!hasTrack} onClick={() => nudge(-OFFSET_STEP)}>
          -0.25
        </button>
        <button
          type="button"
          className="btn offset-value"
          title={t('offset.reset')}
          disabled={!hasTrack}
          onClick={() => songKey !== null && setOffset(songKey, 0)}
          data-testid="offset-value"
        >
          {formatOffset(offset)}
        </button>
        <button type="button" className="btn" aria-label={t('offset.earlier')} disabled={!hasTrack} onClick={() => nudge(OFFSET_STEP)}>
          +0.25
        </button>
      </div>
      {origin && (
        <span className="origin" data-testid="origin">
          {t(`origin.${origin}`)}
        </span>
      )}
      {realPlayer && fromLibrary && onWrongLyrics && (
        <button type="button" className="btn link-btn" onClick={onWrongLyrics} data-testid="wrong-lyrics">
          {t('wrong.button')}
        </button>
      )}
      {origin === 'import' && (
        <button
          type="button"
          className="btn link-btn"
          title={t('import.removeTitle')}
          onClick={() => {
            const current = track();
            if (current) lyricsStore.getState().clearImport(current);
          }}
        >
          {t('import.remove')}
        </button>
      )}
      {realPlayer && <ImportButton compact />}
    </footer>
  );
}
