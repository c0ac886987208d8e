/**
 * The cross-window sync: the main window pushes the shown lines and a settings nudge to the overlay
 * window; the overlay greets the main window and takes what it is sent.
 */
import { emitEventTo, inHost, listenEvent, type Unlisten } from '../bridge';
import type { ShownLyrics } from '../lyrics';
import { reloadSettings, subscribeSettings } from '../settings';
import { currentShownLyrics, followShownLyrics } from '../study';
import { OverlayLinesStore, parseLinesPayload } from './lines';

export const HELLO_EVENT = 'cantora:hello';
export const LINES_EVENT = 'cantora:lines';
export const SETTINGS_EVENT = 'cantora:settings';

/** The host's event facility as the sync uses it (tests pass their own). */
export interface EventLink {
  listen(name: string, handler: (payload: unknown) => void): Promise<Unlisten>;
  emitTo(label: string, name: string, payload: unknown): Promise<void>;
}

export const hostLink: EventLink = {
  listen: (name, handler) => listenEvent(name, (event) => handler(event.payload)),
  emitTo: (label, name, payload) => emitEventTo(label, name, payload),
};

/** Subscribes while `active`; a subscription that resolves after the stop is undone at once. */
function subscribe(link: EventLink, name: string, handler: (payload: unknown) => void): { stop: () => void; ready: Promise<void> } {
  let active = true;
  let unlisten: Unlisten | null = null;
  const ready = link.listen(name, (payload) => active && handler(payload)).then(
    (stop) => void (active ? (unlisten = stop) : stop()),
    () => undefined,
  );
  return {
    ready,
    stop: () => {
      active = false;
      unlisten?.();
      unlisten = null;
    },
  };
}

const send = (link: EventLink, name: string, payload: unknown) => {
  void link.emitTo('overlay', name, payload).catch(() => undefined);
};

/**
 * The main window's lines sender: sends the snapshot now, on every change of its song, lines, language or
 * offset, in answer to each greeting, and a nudge on every settings change. Host only; returns the stop.
 */
export function sendShownLines(link: EventLink | null = inHost ? hostLink : null): () => void {
  if (!link) return () => undefined;
  let latest: ShownLyrics = currentShownLyrics();
  send(link, LINES_EVENT, latest);
  const stops = [
    followShownLyrics((shown) => {
      latest = shown;
      send(link, LINES_EVENT, shown);
    }),
    subscribe(link, HELLO_EVENT, () => send(link, LINES_EVENT, latest)).stop,
    subscribeSettings(() => send(link, SETTINGS_EVENT, null)),
  ];
  return () => stops.forEach((stop) => stop());
}

/**
 * The overlay window's lines receiver: takes every lines event into OverlayLinesStore, re-reads the
 * settings on the nudge, then greets the main window. Host only; returns the stop.
 */
export function receiveShownLines(link: EventLink | null = inHost ? hostLink : null): () => void {
  if (!link) return () => undefined;
  let active = true;
  const subs = [
    subscribe(link, LINES_EVENT, (payload) => {
      const lines = parseLinesPayload(payload);
      if (lines) OverlayLinesStore.setState(lines, true);
    }),
    subscribe(link, SETTINGS_EVENT, () => reloadSettings()),
  ];
  // The greeting goes once both subscriptions stand, so the answer is not missed.
  void Promise.all(subs.map((s) => s.ready)).then(() => {
    if (active) void link.emitTo('main', HELLO_EVENT, null).catch(() => undefined);
  });
  return () => {
    active = false;
    subs.forEach((s) => s.stop());
  };
}
