import { DeepLinkWaitError } from './errors';

/** 5 minutes: a browser sign-in that never comes back ends here. */
export const DEEP_LINK_TIMEOUT_MS = 300_000;

/** Delivers each batch of URLs the operating system handed to the program. */
export type DeepLinkSubscribe = (deliver: (urls: string[]) => void) => void;

interface PendingWait {
  prefix: string;
  resolve(url: URL): void;
}

/**
 * Waits for deep links by prefix. The source is subscribed once, on the first wait, for the window's life.
 * One URL may resolve several waits; a URL that matches none is dropped.
 */
export function createDeepLinkWaiter(subscribe: DeepLinkSubscribe | null) {
  const pending = new Set<PendingWait>();
  let subscribed = false;

  function deliver(urls: string[]): void {
    for (const text of urls) {
      if (typeof text !== 'string') continue;
      for (const wait of [...pending]) {
        if (text.startsWith(wait.prefix)) wait.resolve(parseUrl(text));
      }
    }
  }

  return function waitForDeepLink(prefix: string, signal?: AbortSignal): Promise<URL> {
    if (!subscribed && subscribe) {
      subscribed = true;
      subscribe(deliver);
    }
    return new Promise<URL>((resolve, reject) => {
      if (signal?.aborted) {
        reject(new DeepLinkWaitError('aborted'));
        return;
      }
      const finish = () => {
        clearTimeout(timer);
        pending.delete(wait);
        signal?.removeEventListener('abort', onAbort);
      };
      const wait: PendingWait = {
        prefix,
        resolve(url) {
          finish();
          resolve(url);
        },
      };
      const onAbort = () => {
        finish();
        reject(new DeepLinkWaitError('aborted'));
      };
      const timer = setTimeout(() => {
        finish();
        reject(new DeepLinkWaitError('timeout'));
      }, DEEP_LINK_TIMEOUT_MS);
      signal?.addEventListener('abort', onAbort);
      pending.add(wait);
    });
  };
}

function parseUrl(text: string): URL {
  try {
    return new URL(text);
  } catch {
    // A custom-scheme address the URL parser refuses still carries its query.
    return new URL(`invalid:?${text.split('?')[1] ?? ''}`);
  }
}
