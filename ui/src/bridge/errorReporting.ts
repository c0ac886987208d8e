import * as Sentry from '@sentry/browser';
import { buildSettings, APP_VERSION } from '../config';
import { inHost, isMac } from './host';
import { ipc } from './ipc';

/** "overlay" when the page's query has an `overlay` parameter, else "main". */
export function surfaceOf(search: string): 'overlay' | 'main' {
  return new URLSearchParams(search).has('overlay') ? 'overlay' : 'main';
}

/** The platform tag: "mac" on macOS, "linux" in the Linux host, else "windows". */
export function platformTag(userAgent: string, host: boolean, mac: boolean): 'mac' | 'linux' | 'windows' {
  if (mac) return 'mac';
  if (host && /linux/i.test(userAgent)) return 'linux';
  return 'windows';
}

let enabled = false;

/** Starts error reporting; with no DSN setting it stays off and sends nothing. */
export function initErrorReporting(dsn: string = buildSettings.sentryDsn): boolean {
  if (!dsn) return false;
  Sentry.init({
    dsn,
    release: `cantora@${APP_VERSION}`,
    environment: 'production',
    tracesSampleRate: 1,
  });
  Sentry.setTags({
    surface: surfaceOf(window.location.search),
    // The host names itself; outside it the document runs in a browser.
    runtime: ipc()?.runtime ?? 'browser',
    platform: platformTag(navigator.userAgent, inHost, isMac),
  });
  enabled = true;
  return true;
}

/** The reported user follows the signed-in user's id; null clears it. */
export function setReportedUser(id: string | number | null | undefined): void {
  if (!enabled) return;
  Sentry.setUser(id === null || id === undefined ? null : { id: String(id) });
}

/** Reports a render or runtime error when reporting is on. */
export function reportError(error: unknown, context?: Record<string, unknown>): void {
  if (!enabled) return;
  Sentry.captureException(error, context ? { extra: context } : undefined);
}
