import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { playerStore, type NowPlayingTrack } from '../player';
import { testTrack } from '../player/testing';
import { defaultSettings, settingsStore } from '../settings';
import { TransportBar } from './TransportBar';

const spotify = testTrack({ playing: false });

function play(track: NowPlayingTrack | null) {
  act(() => playerStore.getState().applyReport({ track, denied: [], supported: true }, performance.now()));
}

describe('TransportBar', () => {
  beforeEach(() => {
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    play(null);
  });
  afterEach(cleanup);

  it('without a track offers only a disabled play button, the times, the bar and a disabled offset group', () => {
    render(<TransportBar />);
    expect((screen.getByRole('button', { name: 'Play / pause (Space)' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Previous' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Next' })).toBeNull();
    expect(screen.getByTestId('elapsed').textContent).toBe('0:00');
    expect(screen.getByTestId('length').textContent).toBe('0:00');
    expect(screen.getByRole('slider', { name: 'Playback position' }).getAttribute('aria-valuemax')).toBe('0');
    expect((screen.getByRole('button', { name: 'Lyrics 0.25 s later' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByTestId('offset-value').textContent).toBe('+0.00s');
    expect(screen.queryByTestId('origin')).toBeNull();
  });

  it('offers previous, next and the compact import for a real player, and none of them for the demo', () => {
    play(spotify);
    const { unmount } = render(<TransportBar />);
    expect(screen.getByRole('button', { name: 'Previous' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Next' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Import a .lrc lyrics file' })).toBeTruthy();
    expect(screen.getByTestId('length').textContent).toBe('3:20');
    unmount();

    act(() => playerStore.getState().setDemo(true));
    render(<TransportBar />);
    expect(screen.queryByRole('button', { name: 'Previous' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Next' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Import a .lrc lyrics file' })).toBeNull();
    act(() => playerStore.getState().setDemo(false));
  });

  it('seeks to three quarters of a 200 s track for a click at three quarters of the bar, and not at all without a length', () => {
    play(spotify);
    render(<TransportBar />);
    const bar = screen.getByRole('slider', { name: 'Playback position' });
    bar.getBoundingClientRect = () => ({ left: 100, width: 400, top: 0, height: 20, right: 500, bottom: 20, x: 100, y: 0, toJSON: () => ({}) });
    fireEvent.click(bar, { clientX: 400 });
    expect(playerStore.getState().clock?.anchorPos).toBe(150);

    play({ ...spotify, duration: 0 });
    fireEvent.click(bar, { clientX: 400 });
    expect(playerStore.getState().clock?.anchorPos).toBe(10);
  });

  it('steps the offset by a quarter second and resets it from the readout', () => {
    play(spotify);
    render(<TransportBar />);
    fireEvent.click(screen.getByRole('button', { name: 'Lyrics 0.25 s earlier' }));
    fireEvent.click(screen.getByRole('button', { name: 'Lyrics 0.25 s earlier' }));
    expect(screen.getByTestId('offset-value').textContent).toBe('+0.50s');
    fireEvent.click(screen.getByRole('button', { name: 'Lyrics 0.25 s later' }));
    fireEvent.click(screen.getByRole('button', { name: 'Lyrics 0.25 s later' }));
    fireEvent.click(screen.getByRole('button', { name: 'Lyrics 0.25 s later' }));
    expect(screen.getByTestId('offset-value').textContent).toBe('-0.25s');
    expect(settingsStore.getState().offsets).toEqual({ 'song|artist|200': -0.25 });
    fireEvent.click(screen.getByTestId('offset-value'));
    expect(settingsStore.getState().offsets).toEqual({});
  });
});
