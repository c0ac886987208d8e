export {
  inHost,
  isMac,
  windowLabel,
  BROWSER_TOKEN_KEY,
  AUTOMATION_SETTINGS_URL,
  callHost,
  hostFetch,
  sessionTokenStore,
  openExternal,
  listenEvent,
  emitEventTo,
} from './host';
export type { Unlisten } from './host';
export type { HostEvent, CantoraIpc } from './ipc';

// Main window (kept after the bridge: the views below import the bridge through this file).
export { ToastStore, showToast, resetToast, TOAST_MS } from './toast';
export type { ToastKind, ToastState } from './toast';
export { ToastView } from './ToastView';
export { installShortcuts, shortcutFor, isTextTarget, clampSeek, SEEK_STEP_S, OFFSET_STEP_S } from './shortcuts';
export type { ShortcutAction, ShortcutContext, ShortcutHandlers, ShortcutKey } from './shortcuts';
export { OverlayStatusStore, overlayControl, mirrorOverlayStatus } from './overlayStatus';
export type { OverlayStatus } from './overlayStatus';
export { overlaySender, setOverlaySender, sendLinesToOverlay } from './overlaySeams';
export type { OverlaySender } from './overlaySeams';
export { analysisSeam, setAnalysisSeam } from './studySeams';
export type { AnalysisSeam, AnalysisStatus } from './studySeams';
export { startUpdateChecks, setUpdateChecks } from './updateSeam';
export { trayLabels, syncTrayLabels } from './trayLabels';
export { startWindowDrag } from './drag';
export { avatarLetter } from './avatar';
export { useShownLyrics, useSongKey } from './shownLyrics';
export { OverlayToggle } from './OverlayToggle';
export { TopBar } from './TopBar';
export type { PanelName } from './TopBar';
export { MainView } from './MainView';
export { RootGate } from './RootGate';
