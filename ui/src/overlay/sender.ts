/**
 * The main window's side of the cross-window sync: the lines sender and the settings nudge to the
 * overlay window. Until that sync lands the main window sends nothing.
 */
import { createSlot } from '../bridge';
import type { ShownLyrics } from '../lyrics';
import { currentShownLyrics, followShownLyrics } from '../study';

export interface OverlaySender {
  /** Starts answering the overlay's greetings and forwarding settings changes; returns the stop action. */
  start(latest: () => ShownLyrics): () => void;
  /** Sends the current lines (on every change of the snapshot). */
  sendLines(snapshot: ShownLyrics): void;
}

export const overlaySenderSlot = createSlot<OverlaySender>({ start: () => () => undefined, sendLines: () => undefined });

/** Shown lines go to the overlay window: sends them now and on every change; returns the stop action. */
export function sendShownLines(): () => void {
  let latest = currentShownLyrics();
  const sender = overlaySenderSlot.get();
  const stopSender = sender.start(() => latest);
  sender.sendLines(latest);
  const stopFollowing = followShownLyrics((shown) => {
    latest = shown;
    sender.sendLines(shown);
  });
  return () => {
    stopFollowing();
    stopSender();
  };
}
