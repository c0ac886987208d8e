import { afterEach, describe, expect, it, vi } from 'vitest';

describe('tray label synchronisation in the host', () => {
  afterEach(() => {
    delete window.__CANTORA_IPC__;
    vi.resetModules();
  });

  it('sends the labels at start and again whenever the interface language changes', async () => {
    const invoke = vi.fn(async () => null);
    window.__CANTORA_IPC__ = { label: 'main', runtime: 'test-host', invoke, listen: () => 1, unlisten: () => undefined, emit: vi.fn() };
    vi.resetModules();
    const { settingsStore } = await import('../settings');
    const { syncTrayLabels, trayLabels } = await import('./trayLabels');
    settingsStore.getState().set({ uiLang: 'en' });

    const stop = syncTrayLabels();
    expect(invoke).toHaveBeenLastCalledWith('tray_set_labels', { labels: trayLabels('en') });
    settingsStore.getState().set({ uiLang: 'ja' });
    expect(invoke).toHaveBeenLastCalledWith('tray_set_labels', { labels: trayLabels('ja') });
    expect(invoke).toHaveBeenCalledTimes(2);
    stop();
    settingsStore.getState().set({ uiLang: 'ko' });
    expect(invoke).toHaveBeenCalledTimes(2);
  }, 30_000); // a fresh module graph (settings and catalogues) loads slowly on a busy machine
});
