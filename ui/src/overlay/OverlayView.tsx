import './Overlay.css';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { flushSync } from 'react-dom';
import { useStore } from 'zustand';
import { inHost, isMac, startWindowDrag } from '../bridge';
import { IconBacking, IconClose, IconLock, IconTranslate, IconTwoLines, IconWindow, IconWordSteps } from '../icons';
import { displayTime, songFontFamily, type ShownLyrics, type TimedLine } from '../lyrics';
import { clockRunning, currentPosition, monotonicNow, usePlayerStore } from '../player';
import { useSettings, useT } from '../settings';
import { documentFillEngine, LineSegments, splitLongLines, startLineFill, type LineFill } from '../fill';
import { useShownLyrics } from '../study';
import { OverlayLinesStore } from './lines';
import { overlayColours, overlayRows } from './overlayLayout';
import { OverlayPrefs, useOverlayPrefs, type PrefStep } from './prefs';
import { createToolbarReveal, type ToolbarReveal } from './reveal';
import { OverlayStatusStore, overlayControl } from './status';
import { hostDrawsFill, playOnHost, startHostLineFill } from './hostFill';
import { createHeightFollower, hostOverlayWindow, restorePosition, savePositionOnMove } from './windowSync';

/** The lines the overlay shows: sent by the main window inside the host, its own in browser preview. */
function useOverlaySource(): ShownLyrics {
  const sent = useStore(OverlayLinesStore);
  const own = useShownLyrics();
  return inHost ? sent : own;
}

const ignore = () => undefined;

/** The overlay's smooth fill at most this many frames a second: smooth to the eye at half the frames. */
const OVERLAY_FILL_RATE = 30;

/** The desktop lyrics: the current line filling in a box, a toolbar on pointer movement. */
export function OverlayView() {
  const t = useT();
  // Fields, not the track: a report moves the track's position every two seconds, which draws nothing here.
  const hasTrack = usePlayerStore((s) => s.track !== null);
  const title = usePlayerStore((s) => s.track?.title ?? '');
  const artist = usePlayerStore((s) => s.track?.artist ?? '');
  const source = useOverlaySource();
  const { lang, offset } = source;
  // A line too long to draw at once is drawn as several, sung in turn; the same list for the same lines.
  const lines = source.lines ? splitLongLines(source.lines) : null;
  const prefs = useOverlayPrefs((s) => s);
  const theme = useSettings((s) => s.theme);
  const custom = useSettings((s) => s.custom);
  const ruby = useSettings((s) => s.ruby);
  const locked = useStore(OverlayStatusStore, (s) => s.locked);
  const [index, setIndex] = useState(-1);
  const [revealed, setRevealed] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);
  const rowsRef = useRef<HTMLDivElement>(null);
  const fillRef = useRef<LineFill | null>(null);
  const revealRef = useRef<ToolbarReveal | null>(null);
  // Inside the host the host draws the moving fill where it can; unknown until it has said so.
  const [hostFill, setHostFill] = useState<boolean | null>(inHost ? null : false);

  // Position and size handling (host only).
  useEffect(() => {
    if (!inHost) return;
    void restorePosition(hostOverlayWindow);
    const stopSaving = savePositionOnMove(hostOverlayWindow);
    const height = createHeightFollower(hostOverlayWindow);
    const el = wrap.current;
    const observer = el && typeof ResizeObserver !== 'undefined' ? new ResizeObserver(() => height.follow(el.getBoundingClientRect().height)) : null;
    if (el && observer) observer.observe(el);
    const onResize = () => height.windowResized(window.innerHeight);
    window.addEventListener('resize', onResize);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', onResize);
      stopSaving();
    };
  }, []);

  useEffect(() => {
    const reveal = createToolbarReveal(setRevealed);
    revealRef.current = reveal;
    reveal.setLocked(OverlayStatusStore.getState().locked);
    return () => {
      reveal.dispose();
      revealRef.current = null;
    };
  }, []);
  useEffect(() => revealRef.current?.setLocked(locked), [locked]);

  useEffect(() => {
    if (!inHost) return;
    let live = true;
    void hostDrawsFill().then((draws) => live && setHostFill(draws));
    return () => {
      live = false;
    };
  }, []);

  const time = useCallback(() => displayTime(currentPosition(), offset), [offset]);
  const clock = useCallback(() => {
    const now = monotonicNow();
    return { now, time: displayTime(currentPosition(now), offset), running: clockRunning() };
  }, [offset]);
  useEffect(() => {
    const root = rowsRef.current;
    if (!root || !lines || lines.length === 0 || hostFill === null) return;
    const engine = documentFillEngine();
    engine.setRate(OVERLAY_FILL_RATE);
    const row = {
      fillStyle: () => OverlayPrefs.getState().fill,
      // The new line's rows are drawn before the fill lays its layers, in the same frame.
      onIndex: (next: number) => flushSync(() => setIndex(next)),
      target() {
        const current = root.querySelector<HTMLElement>('[data-current]');
        const source = current?.querySelector<HTMLElement>('.ov-base');
        const layers = current?.querySelector<HTMLElement>('.fill-layers');
        return source && layers ? { source, layers } : null;
      },
    };
    const fill = hostFill
      ? startHostLineFill(engine, { ...row, lines, clock, play: playOnHost, rate: OVERLAY_FILL_RATE })
      : startLineFill(engine, { ...row, lines, time });
    fillRef.current = fill;
    const observer = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(() => fill.relayout()) : null;
    observer?.observe(root);
    void document.fonts?.ready.then(() => fill.relayout(), ignore);
    return () => {
      observer?.disconnect();
      fill.stop();
      fillRef.current = null;
    };
  }, [lines, time, clock, hostFill]);
  const colours = useMemo(() => overlayColours(prefs.base, prefs.alpha, theme, custom), [prefs.base, prefs.alpha, theme, custom]);
  // Text size, rows and readings move the current row's text, colours and outline change its look (the host's
  // pictures of it): its layers are laid anew.
  useLayoutEffect(
    () => fillRef.current?.relayout(),
    [prefs.fontSize, prefs.twoLine, prefs.showTr, prefs.showNext, prefs.fill, prefs.outline, ruby, colours, lang],
  );

  const style = {
    ...colours,
    '--ov-fs': `${prefs.fontSize}px`,
    '--song-font': songFontFamily(lang),
  } as CSSProperties;

  const step = (name: PrefStep) => OverlayPrefs.getState().step(name);
  const classes = ['ov-box', prefs.outline ? 'outline' : '', ruby ? '' : 'no-ruby', locked ? 'locked' : ''].filter(Boolean).join(' ');

  let content;
  if (!hasTrack) {
    content = <div className="ov-note" data-testid="overlay-idle">{t('stage.idleTitle')}</div>;
  } else if (!lines || lines.length === 0) {
    content = (
      <div className="ov-note" data-testid="overlay-track">
        <b dir="auto">{title}</b> <span dir="auto">{artist}</span>
      </div>
    );
  } else {
    const rows = overlayRows(lines.length, index, prefs, (i) => !!lines[i].tr);
    content = rows.map((row) =>
      row.kind === 'lyric' ? (
        <LyricRow key={`l${row.line}`} line={lines[row.line]} index={row.line} current={row.current} lang={lang} />
      ) : row.kind === 'tr' ? (
        <div key={`t${row.line}`} className="ov-tr" lang={lang} data-testid="overlay-tr">
          {lines[row.line].tr}
        </div>
      ) : (
        <div key={`n${row.line}`} className="ov-next" lang={lang} data-testid="overlay-next">
          {lines[row.line].text}
        </div>
      ),
    );
  }

  const lockTip = isMac ? t('overlay.lockMac', { keys: '⌥⌘L' }) : t('overlay.lockWin', { keys: 'Ctrl+Alt+L' });
  const buttons: { id: string; tip: string; label: React.ReactNode; on: () => void; pressed?: boolean }[] = [
    { id: 'lock', tip: lockTip, label: <IconLock size={15} />, on: () => void overlayControl.setLocked(true).catch(ignore) },
    { id: 'smaller', tip: t('overlay.smaller'), label: 'A−', on: () => step('smaller') },
    { id: 'bigger', tip: t('overlay.bigger'), label: 'A+', on: () => step('bigger') },
    { id: 'fainter', tip: t('overlay.fainter'), label: <span className="ov-dot faint" />, on: () => step('fainter') },
    { id: 'darker', tip: t('overlay.darker'), label: <span className="ov-dot dark" />, on: () => step('darker') },
    {
      id: 'backing',
      tip: prefs.base === 'black' ? t('overlay.themeBacking') : t('overlay.blackBacking'),
      label: <IconBacking size={15} />,
      on: () => step('backing'),
    },
    { id: 'translation', tip: t('overlay.translation'), label: <IconTranslate size={15} />, on: () => step('translation'), pressed: prefs.showTr },
    { id: 'twoLine', tip: t('overlay.twoLine'), label: <IconTwoLines size={15} />, on: () => step('twoLine'), pressed: prefs.twoLine },
    { id: 'byWord', tip: t('overlay.byWord'), label: <IconWordSteps size={15} />, on: () => step('byWord'), pressed: prefs.fill === 'word' },
    { id: 'main', tip: t('overlay.openMain'), label: <IconWindow size={15} />, on: () => void overlayControl.showMain().catch(ignore) },
    { id: 'close', tip: t('overlay.close'), label: <IconClose size={15} />, on: () => void overlayControl.setVisible(false).catch(ignore) },
  ];

  return (
    <div
      ref={wrap}
      className={inHost ? 'ov-wrap' : 'ov-wrap preview'}
      style={style}
      data-testid="overlay"
      onMouseMove={() => revealRef.current?.move()}
      onMouseLeave={() => revealRef.current?.leave()}
    >
      <div className={classes} onMouseDown={startWindowDrag} data-testid="overlay-box">
        <div ref={rowsRef} className="ov-rows">
          {content}
        </div>
      </div>
      {revealed && !locked ? (
        <div
          className="ov-toolbar"
          data-testid="overlay-toolbar"
          onMouseEnter={() => revealRef.current?.hold(true)}
          onMouseLeave={() => revealRef.current?.hold(false)}
        >
          {buttons.map((b) => (
            <button
              key={b.id}
              type="button"
              className={b.pressed ? 'ov-btn on' : 'ov-btn'}
              title={b.tip}
              aria-label={b.tip}
              aria-pressed={b.pressed}
              data-testid={`overlay-${b.id}`}
              onClick={b.on}
            >
              {b.label}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}

function LyricRow({ line, index, current, lang }: { line: TimedLine; index: number; current: boolean; lang: string }) {
  return (
    <div className="ov-lyric" lang={lang} data-line={index} data-current={current ? '' : undefined} data-testid={current ? 'overlay-current' : 'overlay-upcoming'}>
      <div className="ov-base">
        <LineSegments line={line} index={index} />
      </div>
      {current ? <div className="fill-layers" /> : null}
    </div>
  );
}
