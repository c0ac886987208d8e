// The shell: the top floor of each window (root gate, main layout, top bar, toasts, shortcuts, overlay toggle).
export { ToastView } from './ToastView';
export { installShortcuts, shortcutFor, isTextTarget, clampSeek, SEEK_STEP_S, OFFSET_STEP_S } from './shortcuts';
export type { ShortcutAction, ShortcutContext, ShortcutHandlers, ShortcutKey } from './shortcuts';
export { OverlayStatusStore, overlayControl, mirrorOverlayStatus } from '../overlay';
export type { OverlayStatus } from '../overlay';
export { startWindowReactions } from './reactions';
export { trayLabels, syncTrayLabels } from './trayLabels';
export { avatarLetter } from './avatar';
export { OverlayToggle } from './OverlayToggle';
export { TopBar } from './TopBar';
export type { PanelName } from './TopBar';
export { MainView } from './MainView';
export { RootGate } from './RootGate';
export { OverlayRoot } from './OverlayRoot';
