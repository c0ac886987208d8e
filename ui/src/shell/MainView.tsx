import { useCallback, useEffect, useState, type CSSProperties } from 'react';
import { ProfileStore } from '../account';
import { candidatesStore, syncStore, useSync } from '../lyrics';
import { currentPosition, playerStore, useSongKey } from '../player';
import { displayClasses, displayVariables, setOffset, settingsStore, songOffset, useSettings } from '../settings';
import { TipView, useAnalysis } from '../study';
import { AccountPanel, DiskFullBar, DisplayPanel, LyricsPanel, ShareDialog, showToast, Stage, SyncView, TransportBar, UpdateBar } from '../views';
import { startWindowReactions } from './reactions';
import { installShortcuts } from './shortcuts';
import { installSyncKeys, type SyncKeyAction } from './syncKeys';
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

  // An open panel keeps the keys (Escape closes it); the timing takes them back when it closes.
  const panelOpen = panel !== null;
  useEffect(
    () =>
      installSyncKeys(document, {
        phase: () => (syncStore.getState().song === null || panelOpen ? null : syncStore.getState().phase),
        run: runSyncKey,
      }),
    [panelOpen],
  );
  const timing = useSync((s) => s.song !== null && s.song === songKey);
  // A timing takes the whole window: the panel it may have started from closes.
  useEffect(
    () =>
      syncStore.subscribe((now, before) => {
        if (now.song !== null && before.song === null) closePanel();
      }),
    [closePanel],
  );

  const { className, style } = useWindowLook();

  return (
    <div className={className} style={style} data-testid="main-view">
      <TopBar panel={panel} onToggle={togglePanel} />
      {timing ? <SyncView /> : <Stage onWrongLyrics={openCandidates} />}
      <TransportBar onWrongLyrics={openCandidates} />
      {panel !== null && <div className="backdrop" onClick={closePanel} data-testid="backdrop" />}
      {panel === 'display' && <DisplayPanel />}
      {panel === 'account' && <AccountPanel />}
      {panel === 'lyrics' && <LyricsPanel />}
      <TipView notify={showToast} />
      <ShareDialog />
      <DiskFullBar />
      <UpdateBar />
      <ToastView />
    </div>
  );
}

/** What a timing key does; the view's buttons call the same store actions. */
function runSyncKey(action: SyncKeyAction): void {
  const sync = syncStore.getState();
  switch (action.kind) {
    case 'tap':
      return sync.tap();
    case 'undo':
      return sync.undo();
    case 'nudge':
      return sync.nudge(action.delta);
    case 'step': {
      const { draft } = sync;
      if (!draft) return;
      const from = draft.selected ?? (action.by > 0 ? -1 : draft.lines.length);
      for (let i = from + action.by; i >= 0 && i < draft.lines.length; i += action.by) {
        if (draft.lines[i].t !== null) return sync.select(i);
      }
      return;
    }
    case 'enter':
      return sync.phase === 'words' ? sync.nextWordLine() : sync.playFrom();
    case 'pause':
      return sync.addPause();
    case 'leave':
      return sync.asking ? sync.stayHere() : sync.askLeave();
  }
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
