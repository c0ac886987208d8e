import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { lyricsStore } from '../lyrics';
import { playerStore, type NowPlayingReport } from '../player';
import { testTrack } from '../player/testing';
import { defaultSettings, settingsStore } from '../settings';
import { Stage } from './Stage';
import { TipStore, type Tip } from '../study';

const spotify = testTrack();

function report(r: Partial<NowPlayingReport>) {
  act(() => playerStore.getState().applyReport({ track: null, denied: [], supported: true, ...r }, performance.now()));
}

describe('Stage message screens', () => {
  beforeEach(() => {
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    lyricsStore.setState({ song: null, status: 'idle', result: null, timed: null, plain: null });
    report({});
  });
  afterEach(cleanup);

  it('names another playing player and follows every player on its button', () => {
    report({ elsewhere: 'Rhythmbox' });
    render(<Stage />);
    expect(screen.getByTestId('stage-elsewhere')).toBeTruthy();
    expect(screen.getByRole('heading').textContent).toContain('Rhythmbox');
    fireEvent.click(screen.getByTestId('follow-others'));
    expect(settingsStore.getState().followAll).toBe(true);
    expect(screen.queryByTestId('stage-elsewhere')).toBeNull();
  });

  it('names the denied players as a list and offers the settings and the demo', () => {
    report({ denied: ['music', 'spotify'] });
    render(<Stage />);
    expect(screen.getByRole('heading').textContent).toBe('Allow Cantora to read Music and Spotify');
    expect(screen.getByText(/turn on Music and Spotify under Cantora/)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Open System Settings' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Try the demo song' })).toBeTruthy();
  });

  it.each([
    [{ supported: true }, 'Play a song in Music or Spotify'],
    [{ supported: false }, 'Browser preview'],
  ])('without a track (%j) shows "%s" with the demo button', (r, title) => {
    report(r);
    render(<Stage />);
    expect(screen.getByRole('heading').textContent).toBe(title);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Try the demo song']);
  });

  it('sets the name of a player that plays elsewhere into its sentence as an isolate', () => {
    report({ elsewhere: '\u202eRhythmbox' });
    render(<Stage />);
    expect(screen.getByRole('heading').textContent).toBe('\u2068\u202eRhythmbox\u2069 is playing');
  });

  it('"Try the demo song" switches to the demo and shows its lines', () => {
    report({ supported: false });
    const { container } = render(<Stage />);
    fireEvent.click(screen.getByRole('button', { name: 'Try the demo song' }));
    expect(playerStore.getState().demo).toBe(true);
    act(() => lyricsStore.getState().load(playerStore.getState().track!));
    expect(container.querySelectorAll('.line')).toHaveLength(8);
    expect(container.querySelector('.line')?.textContent).toBe('目覚ましが鳴っても まだ夢の続き');
    act(() => playerStore.getState().setDemo(false));
  });

  it('offers "Import .lrc" beside Retry when the lyrics library cannot be reached', () => {
    report({ track: spotify });
    render(<Stage />);
    act(() => lyricsStore.setState({ song: 'song|artist|200', status: 'error', result: null, timed: null, plain: null }));
    expect(screen.getByRole('heading').textContent).toBe('Couldn’t load the lyrics');
    expect(screen.getByText(/Can’t reach the LRCLIB lyrics library/)).toBeTruthy();
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Retry', 'Import .lrc']);
  });

  it('says the answer was not understood when the library sent one of the wrong shape', () => {
    report({ track: spotify });
    render(<Stage />);
    act(() => lyricsStore.setState({ song: 'song|artist|200', status: 'error', failure: 'unreadable', result: null, timed: null }));
    expect(screen.getByText('LRCLIB sent an answer Cantora couldn’t understand. Try again later.')).toBeTruthy();
    expect(screen.queryByText(/Can’t reach/)).toBeNull();
    act(() => lyricsStore.setState({ failure: null }));
  });

  it('shows the skeleton while loading and the not-found screen with import and search again', () => {
    report({ track: spotify });
    render(<Stage />);
    expect(screen.getByRole('status', { name: 'Looking for lyrics' })).toBeTruthy();
    act(() =>
      lyricsStore.setState({ song: 'song|artist|200', status: 'ready', result: { kind: 'none' }, timed: null, plain: null }),
    );
    expect(screen.getByRole('heading').textContent).toBe('No synced lyrics for this song');
    expect(screen.getByRole('button', { name: 'Import .lrc' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Search again' })).toBeTruthy();
    act(() =>
      lyricsStore.setState({ song: 'song|artist|200', status: 'ready', result: { kind: 'instrumental' }, timed: null, plain: null }),
    );
    expect(screen.getByRole('heading').textContent).toBe('This one’s an instrumental');
    expect(screen.queryAllByRole('button')).toHaveLength(0);
  });

  it('offers "Wrong lyrics?" on the not-found screen, which opens the candidates', () => {
    report({ track: spotify });
    const opened: string[] = [];
    render(<Stage onWrongLyrics={() => opened.push('candidates')} />);
    act(() =>
      lyricsStore.setState({ song: 'song|artist|200', status: 'ready', result: { kind: 'none' }, timed: null, plain: null }),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Wrong lyrics?' }));
    expect(opened).toEqual(['candidates']);
  });
});

describe('Stage line list wiring', () => {
  const LRC = '[00:04.00]first line\n[00:10.00]line at ten seconds\n[00:15.00]last line';
  let seek: ReturnType<typeof vi.fn<(position: number) => void>>;

  beforeEach(() => {
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en', offsets: { 'song|artist|200': 0.5 } });
    report({ track: spotify });
    seek = vi.fn((_position: number) => undefined);
    playerStore.setState({ seek });
    lyricsStore.setState({ song: null, status: 'idle', result: null, timed: null, plain: null });
    act(() => lyricsStore.getState().importLrc(spotify, LRC));
  });
  afterEach(() => {
    cleanup();
    TipStore.getState().close();
    localStorage.clear();
  });

  it('seeks a click on the line at 10 s with offset +0.5 to 9.2 s', () => {
    render(<Stage />);
    fireEvent.click(screen.getByRole('button', { name: 'line at ten seconds' }).querySelector('.fill')!);
    expect(seek).toHaveBeenCalledWith(9.2);
  });

  it('makes every line a button that Enter seeks from the keyboard', () => {
    render(<Stage />);
    const line = screen.getByRole('button', { name: 'line at ten seconds' });
    expect(line.tabIndex).toBe(0);
    line.focus();
    fireEvent.keyDown(line, { key: 'Enter' });
    expect(seek.mock.calls).toEqual([[9.2]]);
    fireEvent.keyDown(line, { key: ' ' });
    expect(seek.mock.calls).toEqual([[9.2]]);
  });

  it('only closes a pinned tip on a line click, without seeking', () => {
    TipStore.getState().show({ pinned: true } as unknown as Tip);
    render(<Stage />);
    fireEvent.click(screen.getByRole('button', { name: 'line at ten seconds' }).querySelector('.fill')!);
    expect(TipStore.getState().tip).toBeNull();
    expect(seek).not.toHaveBeenCalled();
  });
});

