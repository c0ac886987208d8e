import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { NetworkError, ProfileStore } from '../account';
import { defaultSettings, settingsStore } from '../settings';
import { AnalyzeControl } from './AnalyzeControl';
import { InsufficientTokensError, type AnalysisStatus } from './analysisStore';
import { AnalysisStore } from './instances';

describe('the analyze control', () => {
  const { run: realRun } = AnalysisStore.getState();
  const realLoad = ProfileStore.getState().load;
  let notices: [string, string][];
  let profileLoads: number;

  const show = (status: AnalysisStatus) => {
    act(() => AnalysisStore.setState({ status }));
  };

  beforeEach(() => {
    notices = [];
    profileLoads = 0;
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    ProfileStore.setState({ load: async () => void profileLoads++ });
    render(<AnalyzeControl notify={(msg, kind) => notices.push([msg, kind])} />);
  });
  afterEach(() => {
    cleanup();
    AnalysisStore.setState({ run: realRun, status: 'idle' });
    ProfileStore.setState({ load: realLoad });
  });

  it('follows the status: hidden, disabled, with its cost, turning, then the show/hide toggle', () => {
    show('idle');
    expect(screen.queryByRole('button')).toBeNull();
    show('checking');
    expect(screen.getByRole('button', { name: 'AI analysis' })).toHaveProperty('disabled', true);
    show('available');
    const button = screen.getByRole('button', { name: 'AI analysis 10 tokens' });
    expect(button).toHaveProperty('disabled', false);
    expect(button.title).toBe('AI marks the reading, meaning and grammar of every word');
    show('analyzing');
    expect(screen.getByRole('button', { name: 'Analyzing, about 30 s' })).toHaveProperty('disabled', true);
    expect(document.querySelector('.spin')).not.toBeNull();
    show('ready');
    const toggle = screen.getByRole('button', { name: 'Analysis' });
    expect(toggle.getAttribute('aria-pressed')).toBe('true');
    expect(toggle.title).toBe('Hide the analysis for now');
    fireEvent.click(toggle);
    expect(settingsStore.getState().analysisOn).toBe(false);
    expect(screen.getByRole('button', { name: 'Analysis' }).title).toBe('Show the analysis');
  });

  it.each([
    ['a charge', async () => ({ charged: 10, cached: false }), ['Analysis done: 10 tokens used', 'success'], 1],
    ['a cached analysis', async () => ({ charged: 0, cached: true }), ['Someone already analyzed this song, so it was free', 'success'], 0],
    [
      'too few tokens',
      async () => Promise.reject(new InsufficientTokensError(10, -2)),
      ['Not enough tokens: this song needs 10 and you have 0. You can buy more in the phone app.', 'error'],
      0,
    ],
    ['no network', async () => Promise.reject(new NetworkError('down')), ['Can’t reach Vocabrie. No tokens were used.', 'error'], 0],
  ])('shows the notice for %s and reloads the profile only after a charge', async (_name, run, notice, loads) => {
    act(() => AnalysisStore.setState({ status: 'available', run }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /AI analysis/ })));
    expect(notices).toEqual([notice]);
    expect(profileLoads).toBe(loads);
  });
});
