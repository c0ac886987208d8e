import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { buildTimedLines, candidateFromRecord, followSongLyrics, lyricsStore, parseLrc, type ShownLyrics } from '../lyrics';
import { sendShownLines, type EventLink } from '../overlay';
import { playerStore, songKey, type NowPlayingTrack } from '../player';
import { testTrack } from '../player/testing';
import { defaultSettings, settingsStore } from '../settings';
import { AnalysisStore, followReadyLyrics } from '../study';
import { resetToast, ToastStore } from '../views';
import { noticeCutLyrics } from './cutNotice';
import { noticeChoiceFallback } from './pinNotice';

const first = testTrack();
const second = testTrack({ title: 'Other Song' });
const timed = buildTimedLines(parseLrc('[00:01.00]one\n[00:03.00]two\n').lines);

function play(track: NowPlayingTrack | null) {
  playerStore.getState().applyReport({ track, denied: [], supported: true }, performance.now());
}

function ready(track: NowPlayingTrack) {
  lyricsStore.setState({ song: songKey(track), status: 'ready', timed, lang: 'en' });
}

describe('the store-level reactions of the main window', () => {
  const realLoad = lyricsStore.getState().load;
  const realRefresh = lyricsStore.getState().refreshLocal;
  const { check: realCheck, reset: realReset } = AnalysisStore.getState();
  let loads: string[];
  let stops: (() => void)[];

  beforeEach(() => {
    loads = [];
    stops = [];
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    lyricsStore.setState({ song: null, status: 'idle', result: null, timed: null, plain: null, load: (t) => loads.push(t.title) });
    play(null);
  });
  afterEach(() => {
    stops.forEach((stop) => stop());
    lyricsStore.setState({ load: realLoad, refreshLocal: realRefresh });
    AnalysisStore.setState({ check: realCheck, reset: realReset });
  });

  it('loads the lyrics once per song change, also for the song playing when they start', () => {
    play(first);
    stops.push(followSongLyrics());
    expect(loads).toEqual(['Song']);
    play({ ...first, position: 20 });
    expect(loads).toEqual(['Song']);
    play(second);
    play(null);
    play(first);
    expect(loads).toEqual(['Song', 'Other Song', 'Song']);
  });

  it('reads the song\u2019s own files again when it starts again or another file is behind it', () => {
    const refreshes: string[] = [];
    lyricsStore.setState({ refreshLocal: (t) => refreshes.push(`${t.title} ${t.url ?? '-'}`) });
    play(first);
    stops.push(followSongLyrics());
    ready(first);
    play({ ...first, position: 20 });
    expect(refreshes).toEqual([]);
    // The player quit and came back with the same song; then the same song from its file.
    play(null);
    play(first);
    play({ ...first, url: 'file:///music/song.mp3' });
    expect(refreshes).toEqual(['Song -', 'Song file:///music/song.mp3']);
    expect(loads).toEqual(['Song']);
  });

  it('starts the analysis check on ready lyrics and resets it when they go or the explanation language changes', () => {
    const calls: string[] = [];
    AnalysisStore.setState({
      check: async (lang, lines) => void calls.push(`check ${lang} ${lines.length}`),
      reset: () => void calls.push('reset'),
    });
    play(first);
    stops.push(followReadyLyrics());
    ready(first);
    settingsStore.getState().set({ gloss: 'ja' });
    play(second);
    expect(calls).toEqual(['reset', 'check en 2', 'check en 2', 'reset']);
  });

  it('sends the shown lines to the overlay when they start and whenever song, lines or offset change', () => {
    const sent: ShownLyrics[] = [];
    const link: EventLink = {
      listen: () => Promise.resolve(() => undefined),
      emitTo: (_label, name, payload) => {
        if (name === 'cantora:lines') sent.push(payload as ShownLyrics);
        return Promise.resolve();
      },
    };
    play(first);
    stops.push(sendShownLines(link));
    ready(first);
    settingsStore.getState().setOffset(songKey(first), 0.5);
    play({ ...first, position: 30 });
    expect(sent.map((s) => [s.lines?.length ?? null, s.offset])).toEqual([
      [null, 0],
      [2, 0],
      [2, 0.5],
    ]);
  });

  it('sends a chosen library record to the overlay at once, and the automatic match again when the choice is dropped', () => {
    const sent: ShownLyrics[] = [];
    const link: EventLink = {
      listen: () => Promise.resolve(() => undefined),
      emitTo: (_label, name, payload) => {
        if (name === 'cantora:lines') sent.push(payload as ShownLyrics);
        return Promise.resolve();
      },
    };
    const track = testTrack({ title: 'Chosen Song', trackId: 'chosen' });
    lyricsStore.setState({ load: realLoad, refreshLocal: realRefresh });
    localStorage.setItem('cantora.lyrics.v1', JSON.stringify({
      [songKey(track)]: { at: 1, r: { kind: 'synced', lrc: '[00:01.00]automatic', origin: 'lrclib', ref: 1 } },
    }));
    play(track);
    stops.push(sendShownLines(link));
    lyricsStore.getState().load(track);
    lyricsStore.getState().pin(track, candidateFromRecord({ id: 2, trackName: 'Chosen Song (Live)', syncedLyrics: '[00:02.00]chosen one' })!);
    lyricsStore.getState().unpin(track);
    // Each load passes through "loading" (no lines) within the same call, as an import does.
    const firstLines = sent.map((s) => s.lines?.[0]?.text ?? null).filter((text) => text !== null);
    expect(firstLines).toEqual(['automatic', 'chosen one', 'automatic']);
    localStorage.clear();
  });

  it('tells once when the chosen lyrics could not be loaded and the automatic match is shown', () => {
    resetToast();
    stops.push(noticeChoiceFallback());
    lyricsStore.setState({ song: 'a', status: 'loading', pinFailed: false });
    lyricsStore.setState({ status: 'ready', pinFailed: true });
    expect(ToastStore.getState()).toMatchObject({ kind: 'error', msg: expect.stringContaining('automatic match is shown') });
    const seq = ToastStore.getState().seq;
    lyricsStore.setState({ lang: 'ja' });
    expect(ToastStore.getState().seq).toBe(seq);
    resetToast();
  });

  it('tells once per load when the lyrics were cut to the line limit', () => {
    resetToast();
    stops.push(noticeCutLyrics());
    lyricsStore.setState({ song: 'a', status: 'loading', cut: false });
    lyricsStore.setState({ status: 'ready', cut: true });
    expect(ToastStore.getState()).toMatchObject({ kind: 'error', msg: expect.stringContaining('only the first 2,000 lines') });
    const seq = ToastStore.getState().seq;
    lyricsStore.setState({ lang: 'ja' });
    expect(ToastStore.getState().seq).toBe(seq);
    lyricsStore.setState({ status: 'loading', cut: false });
    lyricsStore.setState({ status: 'ready', cut: false });
    expect(ToastStore.getState().seq).toBe(seq);
    lyricsStore.setState({ cut: false });
    resetToast();
  });
});
