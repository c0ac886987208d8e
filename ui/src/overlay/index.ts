// Overlay: the cross-window sync, the overlay's prefs and status, and the overlay view.
export { OverlayStatusStore, overlayControl, mirrorOverlayStatus } from './status';
export type { OverlayStatus } from './status';
export { OverlayLinesStore, INITIAL_OVERLAY_LINES, parseLinesPayload, useOverlayLines } from './lines';
export type { OverlayLines } from './lines';
export {
  OverlayPrefs,
  createOverlayPrefs,
  useOverlayPrefs,
  prefSteps,
  validPrefs,
  DEFAULT_OVERLAY_PREFS,
  OVERLAY_PREFS_KEY,
  OVERLAY_PREFS_VERSION,
  FONT_MIN,
  FONT_MAX,
} from './prefs';
export type { OverlayPrefsRecord, OverlayPrefsState, OverlayPrefsStore, PrefStep } from './prefs';
export { sendShownLines, receiveShownLines, hostLink, HELLO_EVENT, LINES_EVENT, SETTINGS_EVENT } from './sync';
export type { EventLink } from './sync';
export { createToolbarReveal, REVEAL_MS, LEAVE_MS } from './reveal';
export type { ToolbarReveal, RevealTimers } from './reveal';
export { POSITION_KEY, parsePosition, centreOnSomeMonitor, nextWindowHeight } from './placement';
export { restorePosition, savePositionOnMove, createHeightFollower, hostOverlayWindow } from './windowSync';
export type { OverlayWindow } from './windowSync';
export { overlayRows, overlayColours } from './overlayLayout';
export type { OverlayRow } from './overlayLayout';
export { OverlayView } from './OverlayView';
