import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { buildTimedLines, lyricsStore, parseLrc } from '../lyrics';
import { playerStore, songKey, type NowPlayingTrack } from '../player';
import { testTrack } from '../player/testing';
import { defaultSettings, settingsStore } from '../settings';
import { DEFAULT_OVERLAY_PREFS, OverlayPrefs, OverlayStatusStore, OverlayView } from '.';

const track = testTrack({ title: 'Morning Light', artist: 'Test Artist', position: 0, playing: false });
const timed = buildTimedLines(parseLrc('[00:01.00]First line\n[00:05.00]Second line\n[00:09.00]Third line\n').lines);

function play(t: NowPlayingTrack | null) {
  act(() => playerStore.getState().applyReport({ track: t, denied: [], supported: true }, performance.now()));
}

describe('the overlay view', () => {
  beforeEach(() => {
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    lyricsStore.setState({ song: null, status: 'idle', result: null, timed: null, plain: null, lang: 'en' });
    OverlayPrefs.getState().set({ ...DEFAULT_OVERLAY_PREFS });
    OverlayStatusStore.setState({ visible: true, locked: false });
    play(null);
  });
  afterEach(cleanup);

  it('without a track asks for a song; with a track but no lines names it', () => {
    render(<OverlayView />);
    expect(screen.getByTestId('overlay-idle').textContent).toBe('Play a song in Music or Spotify');
    play(track);
    expect(screen.getByTestId('overlay-track').innerHTML).toBe('<b dir="auto">Morning Light</b> <span dir="auto">Test Artist</span>');
  });

  it('before the first line shows it unfilled with the next line; two-line mode shows two lyric rows', () => {
    play(track);
    act(() => lyricsStore.setState({ song: songKey(track), status: 'ready', timed, lang: 'en' }));
    render(<OverlayView />);
    expect(screen.getByTestId('overlay-current').querySelector('.ov-base')!.textContent).toBe('First line');
    expect(screen.getByTestId('overlay-next').textContent).toBe('Second line');
    act(() => OverlayPrefs.getState().set({ twoLine: true }));
    expect([...document.querySelectorAll('.ov-lyric .ov-base')].map((r) => r.textContent)).toEqual(['First line', 'Second line']);
    expect(screen.queryByTestId('overlay-next')).toBeNull();
  });

  it('shows the translation row only while the translation toggle is on, and the toggle says so', () => {
    play(track);
    const translated = timed.map((line, i) => ({ ...line, tr: `Translation ${i + 1}` }));
    act(() => lyricsStore.setState({ song: songKey(track), status: 'ready', timed: translated, lang: 'en' }));
    render(<OverlayView />);
    expect(screen.getByTestId('overlay-tr').textContent).toBe('Translation 1');
    fireEvent.mouseMove(screen.getByTestId('overlay-box'));
    fireEvent.click(screen.getByTestId('overlay-translation'));
    expect(OverlayPrefs.getState().showTr).toBe(false);
    expect(screen.queryByTestId('overlay-tr')).toBeNull();
    expect(screen.getByTestId('overlay-translation').getAttribute('aria-pressed')).toBe('false');
    expect(screen.getByTestId('overlay-next').textContent).toBe('Second line');
    fireEvent.click(screen.getByTestId('overlay-translation'));
    expect(screen.getByTestId('overlay-tr').textContent).toBe('Translation 1');
    expect(screen.getByTestId('overlay-translation').getAttribute('aria-pressed')).toBe('true');
  });

  it('shows the toolbar on pointer movement with its buttons, whose presses change the prefs within limits', () => {
    play(track);
    render(<OverlayView />);
    expect(screen.queryByTestId('overlay-toolbar')).toBeNull();
    fireEvent.mouseMove(screen.getByTestId('overlay-box'));
    const labels = [...screen.getByTestId('overlay-toolbar').querySelectorAll('button')].map((b) => b.getAttribute('aria-label'));
    expect(labels).toEqual([
      'Lock: clicks go through to the windows below (unlock with Ctrl+Alt+L or the notification area icon)',
      'Smaller text',
      'Larger text',
      'More transparent background',
      'More opaque background',
      'Use the theme background',
      'Show translation',
      'Show two lines',
      'Fill word by word',
      'Open the main window',
      'Close desktop lyrics',
    ]);
    for (let i = 0; i < 4; i++) fireEvent.click(screen.getByTestId('overlay-bigger'));
    expect(OverlayPrefs.getState().fontSize).toBe(38);
    fireEvent.click(screen.getByTestId('overlay-backing'));
    expect(screen.getByTestId('overlay-backing').getAttribute('aria-label')).toBe('Use a black background');
    expect(screen.getByTestId('overlay-translation').getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByTestId('overlay-byWord').getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(screen.getByTestId('overlay-byWord'));
    expect(OverlayPrefs.getState().fill).toBe('word');
    expect(screen.getByTestId('overlay-byWord').getAttribute('aria-pressed')).toBe('true');
    expect((screen.getByTestId('overlay').style as CSSStyleDeclaration).getPropertyValue('--ov-fs')).toBe('38px');
  });

  it('hides the toolbar at once when the lock turns on and keeps it hidden while locked', () => {
    play(track);
    render(<OverlayView />);
    fireEvent.mouseMove(screen.getByTestId('overlay-box'));
    expect(screen.getByTestId('overlay-toolbar')).toBeTruthy();
    act(() => OverlayStatusStore.setState({ locked: true }));
    expect(screen.queryByTestId('overlay-toolbar')).toBeNull();
    fireEvent.mouseMove(screen.getByTestId('overlay-box'));
    expect(screen.queryByTestId('overlay-toolbar')).toBeNull();
    expect(screen.getByTestId('overlay-box').className).toContain('locked');
  });
});
