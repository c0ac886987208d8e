import type { Page } from '@playwright/test';

/** Where the document under test talks to the development service (see playwright.config.ts). */
export const SERVICE_URL = `http://127.0.0.1:${process.env.E2E_SERVICE_PORT ?? 18787}`;

const CACHED_USER = { id: 'e2e-user', email: 'singer@cantora.test', displayName: 'Mika Singer' };

/**
 * Gets the page signed in before the document starts. With the development account's credentials in the
 * environment (CANTORA_DEV_EMAIL, CANTORA_DEV_PASSWORD) it signs in for real through the service and hands
 * the refresh token to the browser-preview token store; otherwise it seeds a cached user and makes the
 * service unreachable, so the session resumes offline with that user.
 */
export async function signInPreview(page: Page): Promise<'service' | 'offline'> {
  const email = process.env.CANTORA_DEV_EMAIL;
  const password = process.env.CANTORA_DEV_PASSWORD;
  if (email && password) {
    const answer = await fetch(`${SERVICE_URL}/api/v1/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email, password }),
    }).catch(() => null);
    if (answer?.ok) {
      const { refreshToken } = (await answer.json()) as { refreshToken: string };
      await page.addInitScript((token) => {
        if (!sessionStorage.getItem('e2e.seeded')) {
          localStorage.setItem('cantora.dev.refreshToken', token);
          sessionStorage.setItem('e2e.seeded', '1');
        }
      }, refreshToken);
      return 'service';
    }
  }
  await page.route(`${SERVICE_URL}/**`, (route) => route.abort('connectionrefused'));
  await page.addInitScript((user) => {
    localStorage.setItem('cantora.dev.refreshToken', 'e2e-offline-token');
    localStorage.setItem('cantora.user', JSON.stringify(user));
  }, CACHED_USER);
  return 'offline';
}

/** What the stand-in host's updater offers, and how many installs fail before one succeeds. */
export interface FakeUpdater {
  version: string;
  failedInstalls: number;
}

/**
 * A stand-in for the desktop host's IPC object, for views that only exist inside the host (a real player's
 * track, the compact import button): it reports one Spotify track, keeps a session token, and lets every
 * network request fail as if offline. `more` adds or replaces answers by command name. With `updater` it
 * offers that release; restarts are counted in `window.__e2eRestarts`.
 */
export async function fakeHost(page: Page, more: Record<string, unknown> = {}, updater: FakeUpdater | null = null): Promise<void> {
  await page.addInitScript(({ user, more, updater }) => {
    localStorage.setItem('cantora.user', JSON.stringify(user));
    const track = {
      source: 'spotify',
      title: 'Morning Light',
      artist: 'The Testers',
      album: 'Fixtures',
      duration: 180,
      position: 1,
      playing: true,
      trackId: 'spotify:track:e2e',
    };
    const answers: Record<string, unknown> = {
      now_playing: { track, denied: [], supported: true },
      session_load: 'e2e-host-token',
      overlay_status: { visible: false, locked: false },
      ...more,
    };
    let failuresLeft = updater?.failedInstalls ?? 0;
    const page = window as unknown as { __CANTORA_IPC__: unknown; __e2eRestarts: number };
    page.__e2eRestarts = 0;
    if (updater) {
      answers['app.version'] = '0.2.4';
      answers['updater.check'] = { rid: 1, currentVersion: '0.2.4', version: updater.version, date: null, body: null, rawJson: {} };
    }
    let nextId = 1;
    page.__CANTORA_IPC__ = {
      label: 'main',
      invoke(name: string) {
        if (name === 'http.fetch') return Promise.reject('network down');
        if (name === 'updater.download_and_install' && failuresLeft > 0) {
          failuresLeft -= 1;
          return Promise.reject('error sending request for url (https://updates.example/cantora.tar.gz): could not connect to the server');
        }
        if (name === 'process.restart') page.__e2eRestarts += 1;
        return Promise.resolve(name in answers ? answers[name] : null);
      },
      listen: () => nextId++,
      unlisten: () => undefined,
      emit: () => undefined,
    };
  }, { user: CACHED_USER, more, updater });
}
