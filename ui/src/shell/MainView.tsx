import { useCallback, useEffect, useState, type CSSProperties } from 'react';
import { ProfileStore } from '../account';
import { candidatesStore } from '../lyrics';
import { currentPosition, playerStore, useSongKey } from '../player';
import { displayClasses, displayVariables, setOffset, settingsStore, songOffset, useSettings } from '../settings';
import { TipView, useAnalysis } from '../study';
import { AccountPanel, DisplayPanel, LyricsPanel, showToast, Stage, TransportBar, UpdateBar } from '../views';
import { startWindowReactions } from './reactions';
import { installShortcuts } from './shortcuts';
import { ToastView } from './ToastView';
import { TopBar, type PanelName } from './TopBar';

/** The signed-in main window: top bar, stage, transport bar, panels and notices. */
export function MainView() {
  const [panel, setPanel] = useState<PanelName | null>(null);
  const closePanel = useCallback(() => {
    candidatesStore.getState().close();
    setPanel(null);
  }, []);
  const togglePanel = useCallback((name: PanelName) => setPanel((open) => (open === name ? null : name)), []);
  const openCandidates = useCallback(() => {
    const { track } = playerStore.getState();
    if (!track) return;
    candidatesStore.getState().open(track);
    setPanel('lyrics');
  }, []);

  // The main window's flows run while it is shown; the profile loads once each time it appears.
  useEffect(() => startWindowReactions('main'), []);
  useEffect(() => void Promise.resolve(ProfileStore.getState().load()).catch(() => undefined), []);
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
            offset: songOffset(settingsStore.getState().offsets, songKey),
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
      <Stage onWrongLyrics={openCandidates} />
      <TransportBar onWrongLyrics={openCandidates} />
      {panel !== null && <div className="backdrop" onClick={closePanel} data-testid="backdrop" />}
      {panel === 'display' && <DisplayPanel />}
      {panel === 'account' && <AccountPanel />}
      {panel === 'lyrics' && <LyricsPanel />}
      <TipView notify={showToast} />
      <UpdateBar />
      <ToastView />
    </div>
  );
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
  const analyzing = useAnalysis((s) => s.status) === 'analyzing';
  return {
    className: ['win', ...displayClasses({ rows, ruby, marks }, analyzing)].join(' '),
    style: displayVariables({ theme, custom, alpha, fontSize, align, rows }) as CSSProperties,
  };
}
