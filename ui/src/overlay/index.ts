// Overlay: the main window's side of the cross-window sync (plugged in through a seam until it lands).
export { overlaySender, setOverlaySender, sendLinesToOverlay } from './sender';
export type { OverlaySender } from './sender';
