// Overlay: the main window's side of the cross-window sync (plugged in through a slot until it lands).
export { overlaySenderSlot, sendShownLines } from './sender';
export type { OverlaySender } from './sender';
