import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { playerStore } from '../player';
import { testTrack } from '../player/testing';
import { defaultSettings, settingsStore } from '../settings';
import { DisplayPanel } from './DisplayPanel';

const track = testTrack();

function resetStores() {
  settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
  playerStore.getState().applyReport({ track: null, denied: [], supported: true }, 0);
}

describe('DisplayPanel', () => {
  beforeEach(resetStores);
  afterEach(cleanup);

  it('moves rows up and down and disables the first up and last down buttons', () => {
    render(<DisplayPanel />);
    const items = () => screen.getAllByRole('listitem');
    const ups = () => screen.getAllByRole('button', { name: 'Move up' });
    const downs = () => screen.getAllByRole('button', { name: 'Move down' });
    expect((ups()[0] as HTMLButtonElement).disabled).toBe(true);
    expect((downs()[2] as HTMLButtonElement).disabled).toBe(true);
    expect((ups()[1] as HTMLButtonElement).disabled).toBe(false);

    fireEvent.click(ups()[1]);
    expect(settingsStore.getState().rows.map(([id]) => id)).toEqual(['tr', 'orig', 'rom']);
    expect(items().map((li) => li.dataset.row)).toEqual(['tr', 'orig', 'rom']);

    fireEvent.click(downs()[1]);
    expect(settingsStore.getState().rows.map(([id]) => id)).toEqual(['tr', 'rom', 'orig']);
  });

  it('switches a row off without touching the others', () => {
    render(<DisplayPanel />);
    fireEvent.click(screen.getByRole('checkbox', { name: 'Translation' }));
    expect(settingsStore.getState().rows).toEqual([['orig', true], ['tr', false], ['rom', false]]);
  });

  it.each([
    ['#949494', 'Custom (dark)'],
    ['#959595', 'Custom (light)'],
    ['#20283a', 'Custom (dark)'],
    ['#ffffff', 'Custom (light)'],
  ])('captions a custom background %s as %s', (bg, caption) => {
    settingsStore.getState().set({ theme: 'custom', custom: { bg, text: '#111111', sung: '#ff0000' } });
    render(<DisplayPanel />);
    expect(screen.getByTestId('theme-caption').textContent).toContain(caption);
  });

  it('shows the colour pickers only for the custom theme and keeps the custom colours', () => {
    render(<DisplayPanel />);
    expect(screen.getByTestId('theme-caption').textContent).toContain('Strawberry (dark)');
    expect(screen.queryByLabelText('Background')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Custom' }));
    expect(screen.getByRole('button', { name: 'Custom' }).getAttribute('aria-pressed')).toBe('true');
    expect((screen.getByLabelText('Background') as HTMLInputElement).value).toBe('#20283a');
    expect((screen.getByLabelText('Text') as HTMLInputElement).value).toBe('#f2f4f8');
    expect((screen.getByLabelText('Sung words') as HTMLInputElement).value).toBe('#7fe0c2');

    fireEvent.input(screen.getByLabelText('Sung words'), { target: { value: '#123456' } });
    expect(settingsStore.getState().custom).toEqual({ bg: '#20283A', text: '#F2F4F8', sung: '#123456' });

    fireEvent.click(screen.getByRole('button', { name: 'Milk' }));
    expect(screen.queryByLabelText('Background')).toBeNull();
    expect(screen.getByTestId('theme-caption').textContent).toContain('Milk (light)');
    expect(settingsStore.getState().custom.sung).toBe('#123456');
  });

  it('sets opacity and text size from the sliders with their readouts', () => {
    render(<DisplayPanel />);
    fireEvent.change(screen.getByRole('slider', { name: 'Text size' }), { target: { value: '48' } });
    fireEvent.change(screen.getByRole('slider', { name: 'Background opacity' }), { target: { value: '40' } });
    expect(settingsStore.getState()).toMatchObject({ fontSize: 48, alpha: 40 });
    expect(screen.getByTestId('fontSize-readout').textContent).toContain('48px');
    expect(screen.getByTestId('alpha-readout').textContent).toContain('40%');
  });

  it('offers the song language only while a track plays, and "auto" removes the override', () => {
    const { unmount } = render(<DisplayPanel />);
    expect(screen.queryByLabelText('This song')).toBeNull();
    expect(screen.getByLabelText('Interface language')).toBeTruthy();
    expect(screen.getByLabelText('Explanation language')).toBeTruthy();
    unmount();

    act(() => playerStore.getState().applyReport({ track, denied: [], supported: true }, 0));
    render(<DisplayPanel />);
    const songLang = screen.getByLabelText('This song') as HTMLSelectElement;
    expect(songLang.value).toBe('auto');
    expect(within(songLang).getAllByRole('option')).toHaveLength(15);
    expect(songLang.options[0].textContent).toBe('Auto-detect (Japanese)');

    fireEvent.change(songLang, { target: { value: 'ko' } });
    expect(settingsStore.getState().langOverrides).toEqual({ 'song|artist|200': 'ko' });
    fireEvent.change(songLang, { target: { value: 'auto' } });
    expect(settingsStore.getState().langOverrides).toEqual({});
  });

  it('relabels itself at once when the interface language changes', () => {
    render(<DisplayPanel />);
    fireEvent.change(screen.getByLabelText('Interface language'), { target: { value: 'ja' } });
    expect(settingsStore.getState().uiLang).toBe('ja');
    expect(screen.queryByText('Lines to show, in order')).toBeNull();
    expect(screen.getByRole('dialog').getAttribute('aria-label')).not.toBe('Display settings');
  });

  it('sets the alignment from the segmented control', () => {
    render(<DisplayPanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Left' }));
    expect(settingsStore.getState().align).toBe('left');
    expect(screen.getByRole('button', { name: 'Left' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('button', { name: 'Center' }).getAttribute('aria-pressed')).toBe('false');
  });
});
