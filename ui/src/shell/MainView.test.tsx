import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SessionStore } from '../account';
import { playerStore, songKey } from '../player';
import { testTrack } from '../player/testing';
import { defaultSettings, settingsStore } from '../settings';
import { MainView } from './MainView';
import { trayLabels } from './trayLabels';

describe('MainView', () => {
  beforeEach(() => {
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    SessionStore.setState({ status: 'signedIn', user: { id: 1, email: 'ann@example.com', displayName: '' }, offline: false });
  });
  afterEach(cleanup);

  it('carries the window classes and style variables of the settings', () => {
    act(() => settingsStore.getState().set({ rows: [['tr', true], ['orig', true], ['rom', false]], ruby: false, fontSize: 40 }));
    render(<MainView />);
    const win = screen.getByTestId('main-view');
    expect(win.className.split(' ').sort()).toEqual(['hide-rom', 'no-ruby', 'win']);
    expect(win.style.getPropertyValue('--fs')).toBe('40px');
    expect(win.style.getPropertyValue('--o-tr')).toBe('0');
    expect(win.style.getPropertyValue('--o-orig')).toBe('1');
    expect(win.style.getPropertyValue('--a-bg-rgb')).toBe('26 20 23');
  });

  it('keeps one panel open at a time; Escape and the backdrop close it', () => {
    render(<MainView />);
    const display = screen.getByRole('button', { name: 'Display' });
    const avatar = screen.getByTestId('avatar');
    expect(avatar.textContent).toBe('A');
    expect(avatar.getAttribute('title')).toBe('ann@example.com');

    fireEvent.click(display);
    expect(screen.getByRole('dialog', { name: 'Display settings' })).toBeTruthy();
    expect(display.getAttribute('aria-pressed')).toBe('true');

    fireEvent.click(avatar);
    expect(screen.queryByRole('dialog', { name: 'Display settings' })).toBeNull();
    expect(avatar.className).toContain('on');

    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(screen.queryByTestId('backdrop')).toBeNull();
    expect(avatar.className).not.toContain('on');

    fireEvent.click(display);
    fireEvent.click(screen.getByTestId('backdrop'));
    expect(screen.queryByRole('dialog', { name: 'Display settings' })).toBeNull();

    fireEvent.click(display);
    fireEvent.click(display);
    expect(screen.queryByRole('dialog', { name: 'Display settings' })).toBeNull();
  });

  it('moves the focus into an opened panel and gives it back to its button on close', () => {
    render(<MainView />);
    const display = screen.getByRole('button', { name: 'Display' });
    display.focus();
    fireEvent.click(display);
    const dialog = screen.getByRole('dialog', { name: 'Display settings' });
    expect(dialog.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(display);

    const avatar = screen.getByRole('button', { name: 'Account' });
    avatar.focus();
    fireEvent.click(avatar);
    expect(screen.getByRole('dialog', { name: 'Account' }).contains(document.activeElement)).toBe(true);
    fireEvent.click(screen.getByTestId('backdrop'));
    expect(document.activeElement).toBe(avatar);
  });

  it('names the offset buttons and the avatar by what they do', () => {
    render(<MainView />);
    expect(screen.getByRole('button', { name: 'Account' }).textContent).toBe('A');
    expect(screen.getByRole('button', { name: 'Lyrics 0.25 s earlier' }).textContent).toBe('+0.25');
    expect(screen.getByRole('button', { name: 'Lyrics 0.25 s later' }).textContent).toBe('-0.25');
  });

  it('adds up the offset of the playing song over repeated "]" presses', () => {
    render(<MainView />);
    act(() => playerStore.getState().applyReport({ track: testTrack(), denied: [], supported: true }, performance.now()));
    for (const key of [']', ']', ']', '[']) fireEvent.keyDown(document.body, { key });
    expect(settingsStore.getState().offsets[songKey(testTrack())]).toBe(0.5);
  });

  it('shows the track and the player of a report each in an element of its own direction', () => {
    render(<MainView />);
    const track = { ...testTrack(), source: 'other' as const, title: '\u202eEvil title', artist: 'فنان', player: '\u202ePlayer' };
    act(() => playerStore.getState().applyReport({ track, denied: [], supported: true }, performance.now()));
    const bar = screen.getByTestId('now-playing');
    for (const [selector, text] of [
      ['.track-title', '\u202eEvil title'],
      ['.track-artist', 'فنان'],
      ['.source-name', '\u202ePlayer'],
    ]) {
      const element = bar.querySelector(selector);
      expect(element?.textContent).toBe(text);
      expect(element?.getAttribute('dir')).toBe('auto');
    }
  });

  it('shows the offline chip only while the session is offline', () => {
    render(<MainView />);
    expect(screen.queryByText('Offline')).toBeNull();
    act(() => SessionStore.setState({ offline: true }));
    expect(screen.getByText('Offline')).toBeTruthy();
  });
});

describe('tray labels', () => {
  it('are the catalogue texts of the interface language', () => {
    expect(trayLabels('en')).toEqual({
      show: 'Show Main Window',
      overlay: 'Desktop Lyrics',
      lock: 'Lock Desktop Lyrics ({keys})',
      quit: 'Quit Cantora',
      overlayTitle: 'Cantora Desktop Lyrics',
      fileChooser: { title: 'Import lyrics', lyricsFiles: 'Lyrics files (*.lrc)', allFiles: 'All files' },
      webProcessDialog: {
        title: 'Cantora’s windows stopped working again',
        message:
          'The process that draws the lyrics ended twice within a short time. You can try once more, or quit and start Cantora again later.',
        retry: 'Try Again',
        quit: 'Quit',
      },
    });
    expect(trayLabels('ja').show).not.toBe('Show Main Window');
    expect(trayLabels('ja').fileChooser.title).toBe('歌詞を読み込む');
  });
});
