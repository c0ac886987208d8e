import { describe, expect, it, vi } from 'vitest';
import type { DownloadEvent } from './progress';
import { createUpdateStore, type Installation, type UpdateHandle, type UpdateHost } from './store';

const handle: UpdateHandle = { rid: 1, currentVersion: '0.2.4', version: '0.2.5', date: null, body: null, rawJson: {} };

function fakeHost(overrides: Partial<UpdateHost> = {}) {
  return {
    installation: vi.fn(async (): Promise<Installation> => 'archive'),
    check: vi.fn(async (): Promise<UpdateHandle | null> => handle),
    version: vi.fn(async () => '0.2.4'),
    downloadAndInstall: vi.fn(async (_h: UpdateHandle, onEvent: (event: DownloadEvent) => void) => {
      onEvent({ event: 'Started', data: { contentLength: 200 } });
      onEvent({ event: 'Progress', data: { chunkLength: 100 } });
      onEvent({ event: 'Progress', data: { chunkLength: 100 } });
      onEvent({ event: 'Finished' });
    }),
    restart: vi.fn(async () => undefined),
    ...overrides,
  };
}

describe('update store', () => {
  it('starts idle with the built version', () => {
    const store = createUpdateStore({ host: fakeHost(), builtVersion: '0.2.4' });
    expect(store.getState()).toMatchObject({ status: 'idle', current: '0.2.4', version: null, progress: 0, dismissed: false });
  });

  it.each([
    ['an offered update', {}, { status: 'available', current: '0.2.3', version: '0.2.5' }],
    ['no update (204 or the same version)', { check: async () => null }, { status: 'none', current: '0.2.3', version: null }],
    [
      'a failed check',
      { check: async () => Promise.reject('the update manifest is not a JSON object') },
      { status: 'error', current: '0.2.4', version: null, failure: 'server' },
    ],
    ['a failed version request', { version: async () => Promise.reject('no') }, { status: 'error', current: '0.2.4', version: null, failure: 'other' }],
  ] as [string, Partial<UpdateHost>, object][])('check with %s', async (_name, overrides, expected) => {
    const host = fakeHost({ version: async () => '0.2.3', ...overrides });
    const store = createUpdateStore({ host, builtVersion: '0.2.4' });
    await store.getState().check();
    expect(store.getState()).toMatchObject(expected);
  });

  it('a later check can withdraw an offer', async () => {
    let offered: UpdateHandle | null = handle;
    const host = fakeHost({ check: async () => offered });
    const store = createUpdateStore({ host, builtVersion: '0.2.4' });
    await store.getState().check();
    offered = null;
    await store.getState().check();
    expect(store.getState()).toMatchObject({ status: 'none', version: null });
    await store.getState().install();
    expect(host.downloadAndInstall).not.toHaveBeenCalled();
  });

  it('ignores a check while checking or downloading, and outside the host', async () => {
    let answer: (value: UpdateHandle | null) => void = () => undefined;
    const host = fakeHost({ check: vi.fn(() => new Promise<UpdateHandle | null>((resolve) => (answer = resolve))) });
    const store = createUpdateStore({ host, builtVersion: '0.2.4' });
    await store.getState().readInstallation(); // as the schedule does at start
    const first = store.getState().check();
    void store.getState().check();
    expect(host.check).toHaveBeenCalledTimes(1);
    answer(handle);
    await first;
    store.setState({ status: 'downloading' });
    await store.getState().check();
    expect(host.check).toHaveBeenCalledTimes(1);

    const outside = createUpdateStore({ host: null, builtVersion: '0.2.4' });
    await outside.getState().check();
    expect(outside.getState().status).toBe('idle');
  });

  it('installs with progress, then restarts', async () => {
    const seen: number[] = [];
    const host = fakeHost();
    const store = createUpdateStore({ host, builtVersion: '0.2.4' });
    store.subscribe((s) => seen.push(s.progress));
    await store.getState().check();
    await store.getState().install();
    expect(host.downloadAndInstall).toHaveBeenCalledWith(handle, expect.any(Function));
    expect(seen).toContain(0.5);
    expect(store.getState()).toMatchObject({ status: 'downloading', progress: 1 });
    expect(host.restart).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the signature is refused', { downloadAndInstall: vi.fn(async () => Promise.reject('the update was refused: the signature does not match')) }, 'refused'],
    ['the install fails', { downloadAndInstall: vi.fn(async () => Promise.reject('cannot swap the program folder')) }, 'install'],
    ['the restart fails', { restart: vi.fn(async () => Promise.reject('this host cannot restart')) }, 'notSetUp'],
  ])('ends in error when %s, naming the failure', async (_name, overrides, failure) => {
    const host = fakeHost(overrides as Partial<UpdateHost>);
    const store = createUpdateStore({ host, builtVersion: '0.2.4' });
    await store.getState().check();
    await store.getState().install();
    expect(store.getState()).toMatchObject({ status: 'error', failure, failedStep: 'install' });
    await store.getState().check();
    expect(store.getState()).toMatchObject({ status: 'available', failure: null, failedStep: null });
  });

  it('a failed install can be tried again with the same offer', async () => {
    const downloadAndInstall = vi
      .fn<UpdateHost['downloadAndInstall']>()
      .mockRejectedValueOnce('error sending request for url (https://x/a.tar.gz): slower than 4 KiB/s for 60 s')
      .mockResolvedValueOnce(undefined);
    const host = fakeHost({ downloadAndInstall });
    const store = createUpdateStore({ host, builtVersion: '0.2.4' });
    await store.getState().check();
    await store.getState().install();
    expect(store.getState()).toMatchObject({ status: 'error', failure: 'slow', failedStep: 'install' });
    await store.getState().install();
    expect(downloadAndInstall).toHaveBeenCalledTimes(2);
    expect(downloadAndInstall.mock.calls[1][0]).toBe(handle);
    expect(host.restart).toHaveBeenCalledTimes(1);
    expect(store.getState()).toMatchObject({ status: 'downloading', failure: null, failedStep: null });
  });

  it('installs only a pending update; dismiss only hides', async () => {
    const host = fakeHost();
    const store = createUpdateStore({ host, builtVersion: '0.2.4' });
    await store.getState().install();
    expect(host.downloadAndInstall).not.toHaveBeenCalled();
    expect(store.getState().status).toBe('idle');
    await store.getState().check();
    store.getState().dismiss();
    expect(store.getState()).toMatchObject({ dismissed: true, status: 'available' });
  });
});

describe('a packaged copy', () => {
  it('never asks for an update, however often a check is requested', async () => {
    const host = fakeHost({ installation: vi.fn(async (): Promise<Installation> => 'package') });
    const store = createUpdateStore({ host, builtVersion: '0.2.4' });
    await store.getState().check();
    await store.getState().check();
    expect(host.check).not.toHaveBeenCalled();
    expect(store.getState()).toMatchObject({ status: 'idle', packaged: true });
    expect(host.installation).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['an archive', async (): Promise<Installation> => 'archive'],
    ['a build tree', async (): Promise<Installation> => 'build'],
    ['an unknown kind (the host could not say)', async (): Promise<Installation> => Promise.reject('no')],
  ] as [string, () => Promise<Installation>][])('checks as before for %s', async (_name, installation) => {
    const host = fakeHost({ installation: vi.fn(installation) });
    const store = createUpdateStore({ host, builtVersion: '0.2.4' });
    await store.getState().check();
    expect(host.check).toHaveBeenCalledTimes(1);
    expect(store.getState()).toMatchObject({ status: 'available', packaged: false });
  });
});
