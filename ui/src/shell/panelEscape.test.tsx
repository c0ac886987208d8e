import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

// In the host, where the display panel has its text field for the lyrics folder.
describe('Escape in a panel of the main window in the host', () => {
  afterEach(() => {
    cleanup();
    delete window.__CANTORA_IPC__;
    vi.resetModules();
  });

  it('closes the display panel from its lyrics-folder field', async () => {
    const invoke = vi.fn(async () => null);
    window.__CANTORA_IPC__ = { label: 'main', runtime: 'test-host', invoke, listen: () => 1, unlisten: () => undefined, emit: vi.fn() };
    vi.resetModules();
    const { SessionStore } = await import('../account');
    const { defaultSettings, settingsStore } = await import('../settings');
    const { MainView } = await import('./MainView');
    settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
    SessionStore.setState({ status: 'signedIn', user: { id: 1, email: 'ann@example.com', displayName: '' }, offline: false });

    render(<MainView />);
    fireEvent.click(screen.getByRole('button', { name: 'Display' }));
    const field = screen.getByTestId('lyrics-folder');
    act(() => field.focus());
    fireEvent.change(field, { target: { value: '/home/ann/Lyr' } });
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Display settings' })).toBeNull();
    expect(settingsStore.getState().lyricsFolder).toBe('');
  }, 30_000); // a fresh module graph loads slowly on a busy machine
});
