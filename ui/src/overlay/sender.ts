/**
 * Seams of the cross-window sync: the lines sender and the settings nudge to the overlay
 * window. Until that sync lands the main window sends nothing.
 */
import type { ShownLyrics } from '../lyrics';

export interface OverlaySender {
  /** Starts answering the overlay's greetings and forwarding settings changes; returns the stop action. */
  start(latest: () => ShownLyrics): () => void;
  /** Sends the current lines (on every change of the snapshot). */
  sendLines(snapshot: ShownLyrics): void;
}

const silent: OverlaySender = { start: () => () => undefined, sendLines: () => undefined };
let sender: OverlaySender = silent;

export function overlaySender(): OverlaySender {
  return sender;
}

export function setOverlaySender(next: OverlaySender | null): void {
  sender = next ?? silent;
}

/** Sends the shown lines to the overlay window (nothing until the sync is plugged in). */
export function sendLinesToOverlay(snapshot: ShownLyrics): void {
  sender.sendLines(snapshot);
}
