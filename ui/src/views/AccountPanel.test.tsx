import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { profileStore, sessionStore } from '../account';
import { defaultSettings, settingsStore } from '../settings';
import { AccountPanel } from './AccountPanel';

// The product's one version (Vitest runs in ui/), so a release changes no test.
const manifestVersion: string = JSON.parse(readFileSync(resolve(process.cwd(), '../config/manifest.json'), 'utf8')).identity.version;

const originalSession = { ...sessionStore.getState() };
const originalProfile = { ...profileStore.getState() };

function show(profile: unknown, usage: unknown, user = { id: 'u1', email: 'dev@cantora.test', displayName: '' }, host = false) {
  const load = vi.fn(async () => undefined);
  sessionStore.setState({ status: 'signedIn', user });
  profileStore.setState({ profile: profile as never, usage: usage as never, status: 'ready', load });
  render(<AccountPanel host={host} />);
  return { load, panel: screen.getByRole('dialog', { name: 'Account' }) };
}

beforeEach(() => settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' }));
afterEach(() => {
  cleanup();
  delete (window as { __CANTORA_IPC__?: unknown }).__CANTORA_IPC__;
  sessionStore.setState(originalSession);
  profileStore.setState(originalProfile);
});

describe('AccountPanel', () => {
  it('shows the balance and week formatted, the spending and cost hints, and reloads on opening', () => {
    const { load, panel } = show(
      { displayName: 'Mika', tokenBalance: 12345 },
      { usage: { lyrics_analysis: 1200 }, weekTotal: 4321, weekLabel: 'Dec 21 – Dec 27' },
    );
    expect(load).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('account-balance').textContent).toBe('12,345');
    expect(panel.textContent).toContain('Used this week (Dec 21 – Dec 27)4,321');
    expect(panel.textContent).toContain('Lyric AI analysis: 1,200 tokens');
    expect(panel.textContent).toContain('AI analysis costs 10 tokens per new song');
    expect(panel.textContent).toContain('Mika');
    expect(panel.textContent).toContain('dev@cantora.test');
  });

  it('falls back to "Vocabrie member", dashes and no spending hint', () => {
    const { panel } = show(null, { usage: { lyrics_analysis: 0 }, weekTotal: 0 });
    expect(panel.textContent).toContain('Vocabrie member');
    expect(screen.getByTestId('account-balance').textContent).toBe('—');
    expect(panel.textContent).toContain('Used this week0');
    expect(panel.textContent).not.toContain('Lyric AI analysis');
  });

  it('shows dashes for the week when usage failed', () => {
    const { panel } = show({ displayName: '', tokenBalance: 5 }, null);
    expect(panel.textContent).toContain('Used this week—');
  });

  it('opens the four links outside and logs out', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const logout = vi.fn(async () => undefined);
    show({ displayName: '', tokenBalance: 1 }, null);
    sessionStore.setState({ logout });
    for (const name of ['Get Vocabrie on the App Store', 'Get Vocabrie on Google Play', 'Cantora website', 'Vocabrie website']) {
      fireEvent.click(screen.getByRole('button', { name }));
    }
    await vi.waitFor(() => expect(open).toHaveBeenCalledTimes(4));
    expect(open.mock.calls.every(([, target, features]) => target === '_blank' && features === 'noopener')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Log out' }));
    expect(logout).toHaveBeenCalled();
  });

  it('shows the version row above Log out', () => {
    const { panel } = show(null, null);
    const row = within(panel).getByTestId('account-version');
    expect(row.textContent).toContain(`Cantora v${manifestVersion}`);
    expect(row.compareDocumentPosition(within(panel).getByRole('button', { name: 'Log out' })) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it('offers "Quit Cantora" in the desktop host, which asks the host to quit, and not in a browser', () => {
    const invoke = vi.fn(async () => null);
    (window as { __CANTORA_IPC__?: unknown }).__CANTORA_IPC__ = { label: 'main', invoke };
    const { panel } = show(null, null, undefined, true);
    fireEvent.click(within(panel).getByRole('button', { name: 'Quit Cantora' }));
    expect(invoke).toHaveBeenCalledWith('app_quit', {});
    cleanup();

    const browser = show(null, null);
    expect(within(browser.panel).queryByRole('button', { name: 'Quit Cantora' })).toBeNull();
  });
});
