import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { lyricsStore } from '../lyrics';
import { playerStore } from '../player';
import { testTrack } from '../player/testing';
import { defaultSettings, settingsStore } from '../settings';
import { PlayersSection } from './PlayersSection';

describe('PlayersSection', () => {
  beforeEach(() => {
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    playerStore.getState().applyReport({ track: testTrack(), denied: [], supported: true }, 0);
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  it('turns following other players on and off', () => {
    render(<PlayersSection host />);
    const box = screen.getByRole('checkbox', { name: 'Follow other players' }) as HTMLInputElement;
    expect(box.checked).toBe(false);
    fireEvent.click(box);
    expect(settingsStore.getState().followAll).toBe(true);
    fireEvent.click(box);
    expect(settingsStore.getState().followAll).toBe(false);
  });

  it('keeps a typed folder when the field is left and looks the song up again, once per change', () => {
    const reload = vi.fn();
    lyricsStore.setState({ reload });
    render(<PlayersSection host />);
    const field = screen.getByRole('textbox', { name: 'Lyrics folder' });
    fireEvent.change(field, { target: { value: '  /home/me/lyrics  ' } });
    expect(settingsStore.getState().lyricsFolder).toBe('');
    fireEvent.blur(field);
    expect(settingsStore.getState().lyricsFolder).toBe('/home/me/lyrics');
    expect(reload).toHaveBeenCalledTimes(1);
    fireEvent.blur(field);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('is not offered where nothing can read players or files', () => {
    const { container } = render(<PlayersSection host={false} />);
    expect(container.innerHTML).toBe('');
  });
});
