import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildTimedLines, lyricsStore, parseLrc, type ShownLyrics } from '../lyrics';
import { playerStore, songKey, type NowPlayingTrack } from '../player';
import { testTrack } from '../player/testing';
import { defaultSettings, settingsStore } from '../settings';
import { INITIAL_OVERLAY_LINES, OverlayLinesStore, receiveShownLines, sendShownLines, type EventLink } from '.';

const first = testTrack();
const second = testTrack({ title: 'Other Song', trackId: 'id-2' });
const timed = buildTimedLines(parseLrc('[00:01.00]one\n[00:03.00]two\n').lines);

function play(track: NowPlayingTrack | null) {
  playerStore.getState().applyReport({ track, denied: [], supported: true }, performance.now());
}

/** An event facility between test windows: what was sent where, and handlers to call. */
function fakeLink() {
  const sent: { label: string; name: string; payload: unknown }[] = [];
  const handlers = new Map<string, ((payload: unknown) => void)[]>();
  const link: EventLink = {
    listen: (name, handler) => {
      handlers.set(name, [...(handlers.get(name) ?? []), handler]);
      return Promise.resolve(() => handlers.set(name, (handlers.get(name) ?? []).filter((h) => h !== handler)));
    },
    emitTo: (label, name, payload) => {
      sent.push({ label, name, payload });
      return Promise.resolve();
    },
  };
  const deliver = (name: string, payload: unknown) => (handlers.get(name) ?? []).forEach((h) => h(payload));
  const named = (name: string) => sent.filter((s) => s.name === name);
  return { link, sent, deliver, named, handlers };
}

describe('the lines sender of the main window', () => {
  let stops: (() => void)[];
  beforeEach(() => {
    stops = [];
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    lyricsStore.setState({ song: null, status: 'idle', result: null, timed: null, plain: null, lang: 'en' });
    play(null);
  });
  afterEach(() => stops.forEach((stop) => stop()));

  it('sends the snapshot at start and on a change of each of its four parts, to the overlay only', () => {
    const { link, named, sent } = fakeLink();
    play(first);
    stops.push(sendShownLines(link));
    const changes: [string, () => void][] = [
      ['lines', () => lyricsStore.setState({ song: songKey(first), status: 'ready', timed, lang: 'en' })],
      ['lang', () => lyricsStore.setState({ lang: 'ja' })],
      ['offset', () => settingsStore.getState().setOffset(songKey(first), 0.5)],
      ['song', () => play(second)],
    ];
    const seen = [named('cantora:lines').length];
    for (const [, change] of changes) {
      change();
      seen.push(named('cantora:lines').length);
    }
    expect(seen).toEqual([1, 2, 3, 4, 5]);
    const payloads = named('cantora:lines').map((s) => s.payload as ShownLyrics);
    expect(payloads.map((p) => [p.song, p.lines?.length ?? null, p.lang, p.offset])).toEqual([
      [songKey(first), null, 'en', 0],
      [songKey(first), 2, 'en', 0],
      [songKey(first), 2, 'ja', 0],
      [songKey(first), 2, 'ja', 0.5],
      [songKey(second), null, 'ja', 0],
    ]);
    expect(new Set(sent.map((s) => s.label))).toEqual(new Set(['overlay']));
  });

  it('does not send again when a report leaves the snapshot as it was', () => {
    const { link, named } = fakeLink();
    play(first);
    stops.push(sendShownLines(link));
    play({ ...first, position: 42 });
    expect(named('cantora:lines')).toHaveLength(1);
  });

  it('answers every greeting with the latest snapshot and nudges on every settings change', async () => {
    const { link, named, deliver } = fakeLink();
    play(first);
    stops.push(sendShownLines(link));
    await Promise.resolve();
    lyricsStore.setState({ song: songKey(first), status: 'ready', timed, lang: 'en' });
    deliver('cantora:hello', null);
    const last = named('cantora:lines').at(-1)!.payload as ShownLyrics;
    expect(last.lines).toBe(timed);
    expect(named('cantora:lines')).toHaveLength(3);
    settingsStore.getState().set({ theme: 'matcha' });
    settingsStore.getState().set({ ruby: false });
    expect(named('cantora:settings').map((s) => s.payload)).toEqual([null, null]);
  });

  it('stops answering and sending once stopped', async () => {
    const { link, named, deliver } = fakeLink();
    const stop = sendShownLines(link);
    await Promise.resolve();
    stop();
    deliver('cantora:hello', null);
    settingsStore.getState().set({ theme: 'honey' });
    play(first);
    expect(named('cantora:lines')).toHaveLength(1);
    expect(named('cantora:settings')).toHaveLength(0);
  });

  it('sends nothing outside the host', () => {
    expect(sendShownLines(null)).toBeTypeOf('function');
  });
});

describe('the lines receiver of the overlay window', () => {
  afterEach(() => OverlayLinesStore.setState({ ...INITIAL_OVERLAY_LINES }, true));

  it('greets the main window once it listens, then takes each lines payload and reloads settings on the nudge', async () => {
    const { link, sent, deliver } = fakeLink();
    const reload = vi.spyOn(settingsStore.getState(), 'reload');
    settingsStore.setState({ reload });
    const stop = receiveShownLines(link);
    expect(sent).toEqual([]);
    await new Promise((r) => setTimeout(r, 0));
    expect(sent).toEqual([{ label: 'main', name: 'cantora:hello', payload: null }]);

    deliver('cantora:lines', { song: 'a|b|200', lines: null, lang: 'en', offset: 0 });
    expect(OverlayLinesStore.getState()).toEqual({ song: 'a|b|200', lines: null, lang: 'en', offset: 0 });
    deliver('cantora:lines', { song: 'a|b|200', lines: timed, lang: 'en', offset: 0.25 });
    expect(OverlayLinesStore.getState().lines).toEqual(timed);
    deliver('cantora:lines', { song: 3, lines: 'no' });
    expect(OverlayLinesStore.getState().offset).toBe(0.25);

    deliver('cantora:settings', null);
    expect(reload).toHaveBeenCalledTimes(1);
    stop();
    deliver('cantora:lines', { song: null, lines: null, lang: 'ja', offset: 0 });
    expect(OverlayLinesStore.getState().song).toBe('a|b|200');
  });
});
