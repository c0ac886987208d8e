import { describe, expect, it, vi } from 'vitest';
import { createAutostartStore, type AutostartHost } from './autostart';

function fakeHost(overrides: Partial<AutostartHost> = {}): AutostartHost {
  let enabled = false;
  return {
    status: vi.fn(async () => ({ supported: true, enabled })),
    set: vi.fn(async (on: boolean) => {
      enabled = on;
      return { supported: true, enabled };
    }),
    ...overrides,
  };
}

describe('autostart store', () => {
  it('mirrors what the host answers, on load and after each change', async () => {
    const host = fakeHost();
    const store = createAutostartStore(host);
    expect(store.getState().status).toBeNull();
    await store.getState().load();
    expect(store.getState().status).toEqual({ supported: true, enabled: false });
    await store.getState().setEnabled(true);
    expect(host.set).toHaveBeenCalledWith(true);
    expect(store.getState()).toMatchObject({ status: { enabled: true }, busy: false, failure: null });
  });

  it('keeps the old state and the host’s reason when a change fails', async () => {
    const store = createAutostartStore(fakeHost({ set: async () => Promise.reject('cannot write ~/.config/autostart') }));
    await store.getState().load();
    await store.getState().setEnabled(true);
    expect(store.getState()).toMatchObject({ status: { enabled: false }, busy: false, failure: 'cannot write ~/.config/autostart' });
  });

  it('counts an unanswered status as not supported, and does nothing outside the host', async () => {
    const failing = createAutostartStore(fakeHost({ status: async () => Promise.reject('no') }));
    await failing.getState().load();
    expect(failing.getState().status).toEqual({ supported: false, enabled: false });
    const outside = createAutostartStore(null);
    await outside.getState().load();
    await outside.getState().setEnabled(true);
    expect(outside.getState().status).toBeNull();
  });
});
