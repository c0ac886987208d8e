import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultSettings, settingsStore } from '../settings';
import { KeyringUnavailableError } from '../bridge/host';
import { ApiError, DeepLinkWaitError, NetworkError } from './errors';
import { serviceClient, sessionStore } from './instances';
import { BrowserMode } from './signin/BrowserMode';
import { SignInView } from './SignInView';
import { browserFailureMessage } from './useBrowserSignIn';

const original = { ...sessionStore.getState() };

beforeEach(() => {
  settingsStore.setState({ ...defaultSettings('en-US'), uiLang: 'en' });
  vi.spyOn(serviceClient, 'config').mockResolvedValue({ cantora: { appleSignIn: false } });
});
afterEach(() => {
  cleanup();
  sessionStore.setState(original);
});

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
const signInButton = () => screen.getByRole('button', { name: 'Sign in' }) as HTMLButtonElement;

describe('SignInView home', () => {
  it.each([
    ['true', { cantora: { appleSignIn: true } }, true],
    ['missing', {}, false],
    ['the string "true"', { cantora: { appleSignIn: 'true' } }, false],
  ])('shows Apple only when the config says %s → %s', async (_, config, shown) => {
    vi.mocked(serviceClient.config).mockResolvedValue(config as never);
    render(<SignInView />);
    await waitFor(() => expect(serviceClient.config).toHaveBeenCalled());
    await act(async () => undefined);
    expect(screen.queryByRole('button', { name: 'Sign in with Apple' }) !== null).toBe(shown);
    expect(screen.getByRole('button', { name: 'Sign in with Google' })).toBeTruthy();
  });

  it('hides Apple when the config request fails', async () => {
    vi.mocked(serviceClient.config).mockRejectedValue(new NetworkError('down'));
    render(<SignInView />);
    await act(async () => undefined);
    expect(screen.queryByRole('button', { name: 'Sign in with Apple' })).toBeNull();
  });

  it('enables the email button only for a non-blank email and a password', () => {
    render(<SignInView />);
    fireEvent.change(field('Password'), { target: { value: 'pw' } });
    fireEvent.change(field('Email'), { target: { value: '   ' } });
    expect(signInButton().disabled).toBe(true);
    fireEvent.change(field('Email'), { target: { value: 'a@b.c' } });
    expect(signInButton().disabled).toBe(false);
  });

  it('says the system keyring is unavailable when the token cannot be kept', async () => {
    const login = vi.fn().mockRejectedValue(new KeyringUnavailableError('the Secret Service is not available: no answer'));
    sessionStore.setState({ login });
    render(<SignInView />);
    fireEvent.change(field('Email'), { target: { value: 'dev@cantora.test' } });
    fireEvent.change(field('Password'), { target: { value: 'pw' } });
    fireEvent.click(signInButton());
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toBe(
        'The system keyring isn’t available, so Cantora can’t keep you signed in. Start your desktop’s keyring (Secret Service) and try again.',
      ),
    );
  });

  it('shows the mapped message, keeps the typed text and stores nothing', async () => {
    const huge = 'x'.repeat(100_000);
    const login = vi.fn().mockRejectedValue(new ApiError(401, 'Invalid email or password'));
    sessionStore.setState({ login });
    render(<SignInView />);
    fireEvent.change(field('Email'), { target: { value: 'dev@cantora.test' } });
    fireEvent.change(field('Password'), { target: { value: huge } });
    fireEvent.submit(signInButton().form!);
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Wrong email or password.');
    expect(login).toHaveBeenCalledWith('dev@cantora.test', huge);
    expect(field('Email').value).toBe('dev@cantora.test');
    expect(field('Password').value === huge).toBe(true);
    expect(localStorage.getItem('cantora.dev.refreshToken')).toBeNull();
  });

  it('shows "Signing in…" while the attempt runs', async () => {
    let finish!: () => void;
    sessionStore.setState({ login: () => new Promise<void>((resolve) => (finish = resolve)) });
    render(<SignInView />);
    fireEvent.change(field('Email'), { target: { value: 'a@b.c' } });
    fireEvent.change(field('Password'), { target: { value: 'pw' } });
    fireEvent.submit(signInButton().form!);
    const busy = await screen.findByRole('button', { name: 'Signing in…' });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    await act(async () => finish());
  });

  it('signs in with an upload token and maps a refused one', async () => {
    const loginWithToken = vi.fn().mockRejectedValue(new ApiError(401, 'expired'));
    sessionStore.setState({ loginWithToken });
    render(<SignInView />);
    fireEvent.click(screen.getByRole('button', { name: 'Sign in with an upload token' }));
    const box = screen.getByLabelText('Token') as HTMLTextAreaElement;
    expect(box.getAttribute('spellcheck')).toBe('false');
    fireEvent.change(box, { target: { value: '  tok  ' } });
    fireEvent.submit(box.form!);
    expect((await screen.findByRole('alert')).textContent).toBe(
      'This token is invalid or has expired. Copy it again in the phone app.',
    );
    expect(loginWithToken).toHaveBeenCalledWith('  tok  ');
    expect(box.value).toBe('  tok  ');
    fireEvent.click(screen.getByRole('button', { name: 'Other ways to sign in' }));
    expect(field('Email')).toBeTruthy();
  });

  it('switches the interface language at once from the picker', () => {
    render(<SignInView />);
    fireEvent.change(screen.getByRole('combobox', { name: 'Interface language' }), { target: { value: 'ja' } });
    expect(settingsStore.getState().uiLang).toBe('ja');
    expect(screen.queryByRole('button', { name: 'Sign in with Google' })).toBeNull();
  });
});

describe('browser sign-in mode', () => {
  it.each([
    [new DeepLinkWaitError('timeout'), 'That took too long. Please try again.'],
    [new DeepLinkWaitError('access_denied'), 'Sign-in cancelled.'],
    [new ApiError(401, 'The Google sign-in could not be verified'), 'The Google sign-in could not be verified'],
    [new NetworkError('Failed to fetch'), 'Can’t reach Vocabrie. Check your connection.'],
    [new Error('Bad code.'), 'Bad code.'],
    [new Error(''), 'Google sign-in failed. Please try again.'],
    [
      new KeyringUnavailableError('the Secret Service is not available: no answer'),
      'The system keyring isn’t available, so Cantora can’t keep you signed in. Start your desktop’s keyring (Secret Service) and try again.',
    ],
  ])('shows %s as %s', (error, text) => {
    expect(browserFailureMessage(error, 'google')).toBe(text);
  });

  it('names the waiting spinner by the waiting text', () => {
    render(<BrowserMode provider="google" onBack={() => undefined} run={() => new Promise(() => undefined)} adopt={async () => undefined} />);
    expect(screen.getByRole('progressbar', { name: /^Google sign-in is open in your browser\./ })).toBeTruthy();
  });

  it('retries with a new run and shows nothing for a run ended by leaving', async () => {
    const signals: AbortSignal[] = [];
    const run = vi.fn((_provider: string, signal: AbortSignal) => {
      signals.push(signal);
      if (signals.length === 1) return Promise.reject(new DeepLinkWaitError('timeout'));
      return new Promise<never>((_, reject) =>
        signal.addEventListener('abort', () => reject(new DeepLinkWaitError('aborted'))),
      );
    });
    const adopt = vi.fn(async () => undefined);
    const view = render(<BrowserMode provider="google" onBack={() => undefined} run={run} adopt={adopt} />);
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'That took too long. Please try again.');
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(run).toHaveBeenCalledTimes(2));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText(/Google sign-in is open in your browser/)).toBeTruthy();
    view.unmount();
    expect(signals[1].aborted).toBe(true);
    await act(async () => undefined);
    expect(adopt).not.toHaveBeenCalled();
  });
});
