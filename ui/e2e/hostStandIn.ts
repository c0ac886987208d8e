import type { Page } from '@playwright/test';
import type { NowPlayingTrack } from '../src/player';

/**
 * The desktop host's IPC object with one track, whose HTTP requests really go to the development service's
 * LRCLIB stand-in (the host would make them natively); every other address is unreachable. A text saved through
 * the system's chooser lands in window.__saves.
 */
export async function hostWithLibrary(page: Page, track: NowPlayingTrack): Promise<void> {
  await page.addInitScript((playing) => {
    localStorage.setItem('cantora.user', JSON.stringify({ id: 'e2e-user', email: 'singer@cantora.test', displayName: 'Mika Singer' }));
    const answers: Record<string, unknown> = {
      now_playing: { track: playing, denied: [], supported: true },
      session_load: 'e2e-host-token',
      overlay_status: { visible: false, locked: false },
    };
    const toBase64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));
    const fromBase64 = (text: string) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    let nextId = 1;
    (window as unknown as { __CANTORA_IPC__: unknown }).__CANTORA_IPC__ = {
      label: 'main',
      async invoke(name: string, args: { url: string; method: string; headers: [string, string][]; body?: string }) {
        if (name === 'http.fetch') {
          if (!args.url.includes('/lrclib/')) throw 'network down';
          const body = args.body ? fromBase64(args.body) : undefined;
          const response = await fetch(args.url, { method: args.method, headers: args.headers, body });
          const headers: [string, string][] = [];
          response.headers.forEach((value, key) => headers.push([key, value]));
          const answer = toBase64(new Uint8Array(await response.arrayBuffer()));
          return { status: response.status, statusText: response.statusText, url: response.url, headers, body: answer };
        }
        if (name === 'dialog.save_text') {
          // The user picks the offered name in the chooser's first folder.
          const saves = ((window as unknown as { __saves?: unknown[] }).__saves ??= []);
          saves.push(args);
          return `/home/singer/Lyrics/${(args as unknown as { name: string }).name}`;
        }
        return name in answers ? answers[name] : null;
      },
      listen: () => nextId++,
      unlisten: () => undefined,
      emit: () => undefined,
    };
  }, track);
}
