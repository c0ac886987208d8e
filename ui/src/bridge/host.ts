import type { HostCall, HostCallAnswer, HostCallArgList, HostCallName, WireFetchAnswer } from './hostCalls';
import { ipc, type HostEvent } from './ipc';
export type { HostEvent } from './ipc';

/** True when the desktop host injected its IPC object; fixed for the document's life. */
export const inHost: boolean = ipc() !== undefined;

/** True when the web view's user agent names a Mac. */
export const isMac: boolean =
  typeof navigator !== 'undefined' && /mac/i.test(navigator.userAgent ?? '');

/** True when the host says its views draw on software GL, where every frame costs CPU; fixed for the document's life. */
export const softwareRendering: boolean =
  typeof window !== 'undefined' && (window as { __CANTORA_RENDERING__?: unknown }).__CANTORA_RENDERING__ === 'software';

/** This window's label inside the host ("main" or "overlay"); null in browser preview. */
export const windowLabel: string | null = ipc()?.label ?? null;

export const BROWSER_TOKEN_KEY = 'cantora.dev.refreshToken';
export const AUTOMATION_SETTINGS_URL =
  'x-apple.systempreferences:com.apple.preference.security?Privacy_Automation';

const NOT_IN_HOST = 'not running inside the Cantora desktop host';

/** Calls a host command or facility by name; rejects with the host's error text, or at once outside the host. */
export const callHost: HostCall = <Name extends HostCallName>(
  name: Name,
  ...args: HostCallArgList<Name>
): Promise<HostCallAnswer<Name>> => {
  const bridge = ipc();
  if (!bridge) return Promise.reject(new Error(`${name}: ${NOT_IN_HOST}`));
  return bridge.invoke(name, args[0] ?? {}) as Promise<HostCallAnswer<Name>>;
};

let nextRequestId = 1;

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function cancelled(): Error {
  return new Error('Request cancelled');
}

/** fetch() options, and the most bytes of answer the host's HTTP facility may take in for this request. */
export interface HostFetchInit extends RequestInit {
  maxBytes?: number;
}

/**
 * fetch() that goes through the host's HTTP facility inside the host, and the browser's fetch outside it.
 * `maxBytes` bounds the answer inside the host (the facility refuses a larger one); outside it the caller
 * reads the answer within its own bound.
 */
export async function hostFetch(input: string | URL | Request, init?: HostFetchInit): Promise<Response> {
  const bridge = ipc();
  if (!bridge) return fetch(input, init);

  const request = new Request(input, init);
  const signal = init?.signal ?? null;
  if (signal?.aborted) throw cancelled();

  const rid = nextRequestId++;
  const body =
    request.method === 'GET' || request.method === 'HEAD'
      ? undefined
      : toBase64(new Uint8Array(await request.arrayBuffer()));
  const headers: [string, string][] = [];
  request.headers.forEach((value, key) => headers.push([key, value]));

  const answer = new Promise<WireFetchAnswer>((resolve, reject) => {
    const onAbort = () => {
      void callHost('http.cancel', { rid }).catch(() => undefined);
      reject(cancelled());
    };
    signal?.addEventListener('abort', onAbort, { once: true });
    const limit = init?.maxBytes === undefined ? {} : { maxBytes: init.maxBytes };
    callHost('http.fetch', { rid, method: request.method, url: request.url, headers, body, ...limit })
      .then(resolve, (err: unknown) => reject(signal?.aborted ? cancelled() : toError(err)))
      .finally(() => signal?.removeEventListener('abort', onAbort));
  });

  const result = await answer;
  const bytes = NULL_BODY_STATUSES.has(result.status) ? null : fromBase64(result.body ?? '');
  const response = new Response(bytes as BodyInit | null, {
    status: result.status,
    statusText: result.statusText,
    headers: result.headers,
  });
  Object.defineProperty(response, 'url', { value: result.url });
  return response;
}

function toError(err: unknown): Error {
  return err instanceof Error ? err : new TypeError(String(err));
}

function safeStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The host could not reach the system's credential store (on Linux: no Secret Service on the session bus). */
export class KeyringUnavailableError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'KeyringUnavailableError';
  }
}

// The host's credential store names this cause in its error text.
const KEYRING_UNAVAILABLE = /Secret Service is not available/i;

/** Calls a credential command, turning the host's "store unavailable" answer into its own error kind. */
async function credentialCall<Name extends 'session_load' | 'session_save' | 'session_clear'>(
  name: Name,
  ...args: HostCallArgList<Name>
): Promise<HostCallAnswer<Name>> {
  try {
    return await callHost(name, ...args);
  } catch (err) {
    const text = typeof err === 'string' ? err : err instanceof Error ? err.message : '';
    throw KEYRING_UNAVAILABLE.test(text) ? new KeyringUnavailableError(text) : err;
  }
}

/** Where the account session keeps its refresh token: the OS credential store in the host, local storage outside. */
export const sessionTokenStore = {
  async load(): Promise<string | null> {
    if (inHost) return (await credentialCall('session_load')) ?? null;
    try {
      return safeStorage()?.getItem(BROWSER_TOKEN_KEY) ?? null;
    } catch {
      return null;
    }
  },
  async save(token: string): Promise<void> {
    if (inHost) {
      await credentialCall('session_save', { refreshToken: token });
      return;
    }
    try {
      safeStorage()?.setItem(BROWSER_TOKEN_KEY, token);
    } catch {
      /* storage full or blocked: the session lives in memory only */
    }
  },
  async clear(): Promise<void> {
    if (inHost) {
      await credentialCall('session_clear');
      return;
    }
    try {
      safeStorage()?.removeItem(BROWSER_TOKEN_KEY);
    } catch {
      /* nothing stored that we could remove */
    }
  },
};

/** Opens a URL with the system's default handler (host) or in a new tab (browser). */
export async function openExternal(url: string): Promise<void> {
  if (inHost) {
    await callHost('opener.open_url', { url });
    return;
  }
  window.open(url, '_blank', 'noopener');
}

export type Unlisten = () => void;

/** Subscribes to an event delivered to this window; resolves with the function that unsubscribes. */
export async function listenEvent<T = unknown>(
  name: string,
  handler: (event: HostEvent<T>) => void,
): Promise<Unlisten> {
  const bridge = ipc();
  if (!bridge) return () => undefined;
  const id = await bridge.listen(name, handler as (event: HostEvent) => void);
  let done = false;
  return () => {
    if (done) return;
    done = true;
    void Promise.resolve(bridge.unlisten(id)).catch(() => undefined);
  };
}

/** Sends an event to the window with that label only. */
export async function emitEventTo(label: string, name: string, payload: unknown): Promise<void> {
  const bridge = ipc();
  if (!bridge) return;
  await bridge.emit(name, payload, label);
}
