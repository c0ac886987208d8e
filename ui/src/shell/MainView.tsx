import { useCallback, useEffect, useRef, useState, type CSSProperties } from 'react';
import { ProfileStore } from '../account';
import { lyricsStore, useLyricsStore } from '../lyrics';
import { overlaySender, sendLinesToOverlay } from '../overlay';
import { currentPosition, followNowPlaying, playerStore, useSongKey } from '../player';
import { displayClasses, displayVariables, setOffset, settingsStore, useSettings } from '../settings';
import { analysisSeam, useShownLyrics } from '../study';
import { AccountPanel, DisplayPanel, Stage, TipView, TransportBar, UpdateBar } from '../views';
import { mirrorOverlayStatus } from './overlayStatus';
import { installShortcuts } from './shortcuts';
import { ToastView } from './ToastView';
import { TopBar, type PanelName } from './TopBar';
import { startUpdateChecks } from './updateSeam';

/** The signed-in main window: top bar, stage, transport bar, panels and notices. */
export function MainView() {
  const [panel, setPanel] = useState<PanelName | null>(null);
  const closePanel = useCallback(() => setPanel(null), []);
  const togglePanel = useCallback((name: PanelName) => setPanel((open) => (open === name ? null : name)), []);

  useMainWindowStart();
  useLyricsLoader();
  useAnalysisTrigger();
  useOverlayLines();
  useEffect(() => mirrorOverlayStatus(), []);
  const songKey = useSongKey();
  useEffect(
    () =>
      installShortcuts(document, {
        context: () => {
          const { track } = playerStore.getState();
          return {
            duration: track ? track.duration : null,
            position: track ? currentPosition() : 0,
            songKey,
            offset: songKey !== null ? (settingsStore.getState().offsets[songKey] ?? 0) : 0,
          };
        },
        closePanel,
        playPause: () => playerStore.getState().playPause(),
        seek: (position) => playerStore.getState().seek(position),
        setOffset,
      }),
    [songKey, closePanel],
  );

  const { className, style } = useWindowLook();

  return (
    <div className={className} style={style} data-testid="main-view">
      <TopBar panel={panel} onToggle={togglePanel} />
      <Stage />
      <TransportBar />
      {panel !== null && <div className="backdrop" onClick={closePanel} data-testid="backdrop" />}
      {panel === 'display' && <DisplayPanel />}
      {panel === 'account' && <AccountPanel />}
      <TipView />
      <UpdateBar />
      <ToastView />
    </div>
  );
}

/** Once when shown: follow the player, check for updates, load the profile; each stops when the view goes. */
function useMainWindowStart() {
  useEffect(() => {
    const stops = [followNowPlaying(), startUpdateChecks()];
    void Promise.resolve(ProfileStore.getState().load()).catch(() => undefined);
    return () => stops.forEach((stop) => stop());
  }, []);
}

/** Loads the lyrics whenever the current song changes. */
function useLyricsLoader() {
  const songKey = useSongKey();
  useEffect(() => {
    const track = playerStore.getState().track;
    if (songKey !== null && track) lyricsStore.getState().load(track);
  }, [songKey]);
}

/** Asks the analysis for the current song's ready lines, or resets it when there are none. */
function useAnalysisTrigger() {
  const songKey = useSongKey();
  const lyricsSong = useLyricsStore((s) => s.song);
  const status = useLyricsStore((s) => s.status);
  const timed = useLyricsStore((s) => s.timed);
  const lang = useLyricsStore((s) => s.lang);
  const gloss = useSettings((s) => s.gloss);
  const ready = songKey !== null && lyricsSong === songKey && status === 'ready' && timed && timed.length > 0 ? timed : null;
  useEffect(() => {
    if (ready) analysisSeam().check(lang, ready);
    else analysisSeam().reset();
  }, [ready, lang, gloss]);
}

/** Sends the shown lines to the overlay window whenever they change, and answers its greetings. */
function useOverlayLines() {
  const shown = useShownLyrics();
  const latest = useRef(shown);
  latest.current = shown;
  useEffect(() => overlaySender().start(() => latest.current), []);
  useEffect(() => {
    sendLinesToOverlay(latest.current);
  }, [shown.song, shown.lines, shown.lang, shown.offset]);
}

/** The window container's classes and style variables from the display settings. */
function useWindowLook(): { className: string; style: CSSProperties } {
  const theme = useSettings((s) => s.theme);
  const custom = useSettings((s) => s.custom);
  const alpha = useSettings((s) => s.alpha);
  const fontSize = useSettings((s) => s.fontSize);
  const align = useSettings((s) => s.align);
  const rows = useSettings((s) => s.rows);
  const ruby = useSettings((s) => s.ruby);
  const marks = useSettings((s) => s.marks);
  const analyzing = analysisSeam().useStatus() === 'analyzing';
  return {
    className: ['win', ...displayClasses({ rows, ruby, marks }, analyzing)].join(' '),
    style: displayVariables({ theme, custom, alpha, fontSize, align, rows }) as CSSProperties,
  };
}
