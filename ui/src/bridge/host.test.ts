import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CantoraIpc, HostEvent } from './ipc';

type HostModule = typeof import('./host');

/** Loads the bridge afresh, so its environment flags are computed against the current window. */
async function loadBridge(ipc?: CantoraIpc): Promise<HostModule> {
  vi.resetModules();
  if (ipc) window.__CANTORA_IPC__ = ipc;
  else delete window.__CANTORA_IPC__;
  return import('./host');
}

/** A stand-in for the object the host injects: records invocations and answers from a table. */
function fakeIpc(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const handlers = new Map<number, { event: string; handler: (e: HostEvent) => void }>();
  let nextId = 1;
  const ipc: CantoraIpc = {
    label: 'main',
    runtime: 'test-host',
    async invoke(name, args = {}) {
      calls.push({ name, args });
      const answer = answers[name];
      if (!answer) throw `unknown command ${name}`;
      return answer(args);
    },
    listen(event, handler) {
      const id = nextId++;
      handlers.set(id, { event, handler });
      return id;
    },
    unlisten(id) {
      handlers.delete(id);
    },
    emit: vi.fn(),
  };
  const dispatch = (event: string, payload: unknown) => {
    for (const h of handlers.values()) if (h.event === event) h.handler({ event, payload });
  };
  return { ipc, calls, handlers, dispatch };
}

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__CANTORA_IPC__;
  localStorage.clear();
});

describe('outside the host (browser preview)', () => {
  let bridge: HostModule;
  beforeEach(async () => {
    bridge = await loadBridge();
  });

  it('is not in the host', () => {
    expect(bridge.inHost).toBe(false);
    expect(bridge.windowLabel).toBeNull();
  });

  it('rejects host commands at once with the command name and a colon', async () => {
    await expect(bridge.callHost('overlay_status')).rejects.toThrow(/^overlay_status: /);
  });

  it('keeps the refresh token in local storage under the preview key', async () => {
    expect(await bridge.sessionTokenStore.load()).toBeNull();
    await bridge.sessionTokenStore.save('tok-1');
    expect(localStorage.getItem('cantora.dev.refreshToken')).toBe('tok-1');
    expect(await bridge.sessionTokenStore.load()).toBe('tok-1');
    await bridge.sessionTokenStore.clear();
    expect(await bridge.sessionTokenStore.load()).toBeNull();
  });

  it('swallows storage failures: load is null, save and clear do nothing', async () => {
    const storage = vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new Error('storage disabled');
    });
    expect(await bridge.sessionTokenStore.load()).toBeNull();
    await expect(bridge.sessionTokenStore.save('x')).resolves.toBeUndefined();
    await expect(bridge.sessionTokenStore.clear()).resolves.toBeUndefined();
    expect(storage).toHaveBeenCalled();
  });

  it('opens external links in a new tab without an opener', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await bridge.openExternal('https://example.test/');
    expect(open).toHaveBeenCalledWith('https://example.test/', '_blank', 'noopener');
  });
});

describe('inside the host', () => {
  it('passes command results and error texts through unchanged', async () => {
    const { ipc, calls } = fakeIpc({
      now_playing: () => ({ track: null, denied: [], supported: true }),
      session_save: () => {
        throw 'keyring locked';
      },
    });
    const bridge = await loadBridge(ipc);
    expect(bridge.inHost).toBe(true);
    await expect(bridge.callHost('now_playing')).resolves.toEqual({ track: null, denied: [], supported: true });
    await expect(bridge.sessionTokenStore.save('t')).rejects.toBe('keyring locked');
    expect(calls.at(-1)).toEqual({ name: 'session_save', args: { refreshToken: 't' } });
  });

  it('names an unavailable Secret Service as its own error kind, for every credential command', async () => {
    const cause = 'the Secret Service is not available: Cannot autolaunch D-Bus without X11 $DISPLAY';
    const fail = () => {
      throw cause;
    };
    const { ipc } = fakeIpc({ session_load: fail, session_save: fail, session_clear: fail });
    const bridge = await loadBridge(ipc);
    for (const call of [() => bridge.sessionTokenStore.load(), () => bridge.sessionTokenStore.save('t'), () => bridge.sessionTokenStore.clear()]) {
      const err = await call().catch((e: unknown) => e);
      expect(err).toBeInstanceOf(bridge.KeyringUnavailableError);
      expect((err as Error).message).toBe(cause);
    }
  });

  it('loads a missing token as null through session_load', async () => {
    const { ipc } = fakeIpc({ session_load: () => null });
    const bridge = await loadBridge(ipc);
    await expect(bridge.sessionTokenStore.load()).resolves.toBeNull();
  });

  it('opens URLs through the opener and never navigates the web view', async () => {
    const { ipc, calls } = fakeIpc({ 'opener.open_url': () => null });
    const bridge = await loadBridge(ipc);
    const open = vi.spyOn(window, 'open');
    await bridge.openExternal('https://example.test/');
    expect(calls).toEqual([{ name: 'opener.open_url', args: { url: 'https://example.test/' } }]);
    expect(open).not.toHaveBeenCalled();
  });

  it('delivers events to listeners until they unsubscribe', async () => {
    const { ipc, handlers, dispatch } = fakeIpc({});
    const bridge = await loadBridge(ipc);
    const seen: unknown[] = [];
    const stop = await bridge.listenEvent('now-playing', (e) => seen.push(e.payload));
    dispatch('now-playing', { at: 1 });
    stop();
    dispatch('now-playing', { at: 2 });
    expect(seen).toEqual([{ at: 1 }]);
    expect(handlers.size).toBe(0);
  });

  it('sends window-to-window events to the named label', async () => {
    const { ipc } = fakeIpc({});
    const bridge = await loadBridge(ipc);
    await bridge.emitEventTo('overlay', 'cantora:lines', { lines: [] });
    expect(ipc.emit).toHaveBeenCalledWith('cantora:lines', { lines: [] }, 'overlay');
  });

  describe('hostFetch', () => {
    it('sends method, URL, headers and body bytes, and builds the response from the answer', async () => {
      const { ipc, calls } = fakeIpc({
        'http.fetch': () => ({
          status: 201,
          statusText: 'Created',
          url: 'https://svc.test/final',
          headers: [['content-type', 'application/json']],
          body: btoa('{"ok":true}'),
        }),
      });
      const bridge = await loadBridge(ipc);
      const response = await bridge.hostFetch('https://svc.test/a', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: '{"a":"é"}',
      });
      expect(response.status).toBe(201);
      expect(response.statusText).toBe('Created');
      expect(response.url).toBe('https://svc.test/final');
      expect(await response.json()).toEqual({ ok: true });
      const sent = calls[0].args;
      expect(sent.method).toBe('POST');
      expect(sent.url).toBe('https://svc.test/a');
      expect((sent.headers as [string, string][]).map(([k, v]) => [k.toLowerCase(), v])).toContainEqual([
        'content-type',
        'application/json',
      ]);
      const bytes = Uint8Array.from(atob(sent.body as string), (c) => c.charCodeAt(0));
      expect(new TextDecoder().decode(bytes)).toBe('{"a":"é"}');
    });

    it('names the answer limit only when the caller sets one', async () => {
      const { ipc, calls } = fakeIpc({
        'http.fetch': () => ({ status: 200, statusText: 'OK', url: 'https://svc.test/', headers: [], body: '' }),
      });
      const bridge = await loadBridge(ipc);
      await bridge.hostFetch('https://svc.test/a', { maxBytes: 2048 });
      await bridge.hostFetch('https://svc.test/b');
      expect(calls.map((c) => c.args.maxBytes)).toEqual([2048, undefined]);
      expect('maxBytes' in calls[1].args).toBe(false);
    });

    it('answers a 204 without a body', async () => {
      const { ipc } = fakeIpc({
        'http.fetch': () => ({ status: 204, statusText: 'No Content', url: 'https://svc.test/', headers: [], body: '' }),
      });
      const bridge = await loadBridge(ipc);
      const response = await bridge.hostFetch('https://svc.test/');
      expect(response.status).toBe(204);
      expect(await response.text()).toBe('');
    });

    it('rejects with "Request cancelled" when aborted before or during the request, and cancels in the host', async () => {
      let release: (v: unknown) => void = () => undefined;
      const { ipc, calls } = fakeIpc({
        'http.fetch': () => new Promise((resolve) => (release = resolve)),
        'http.cancel': () => null,
      });
      const bridge = await loadBridge(ipc);

      const early = new AbortController();
      early.abort();
      await expect(bridge.hostFetch('https://svc.test/', { signal: early.signal })).rejects.toThrow('Request cancelled');
      expect(calls).toHaveLength(0);

      const during = new AbortController();
      const pending = bridge.hostFetch('https://svc.test/', { signal: during.signal });
      await vi.waitFor(() => expect(calls).toHaveLength(1));
      during.abort();
      await expect(pending).rejects.toThrow('Request cancelled');
      expect(calls[1]).toEqual({ name: 'http.cancel', args: { rid: calls[0].args.rid } });
      release({ status: 200, statusText: 'OK', url: '', headers: [], body: '' });
    });
  });
});
