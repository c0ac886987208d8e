import { describe, expect, it } from 'vitest';
import type { HostCall } from '../bridge';
import { createSettingsStore, SETTINGS_KEY, type StringStorage } from '../settings';
import { followPlayersSetting } from './followPlayers';

function storage(record?: object): StringStorage {
  const data = new Map<string, string>();
  if (record) data.set(SETTINGS_KEY, JSON.stringify({ state: record, version: 2 }));
  return { getItem: (key) => data.get(key) ?? null, setItem: (key, value) => void data.set(key, value) };
}

function recordingHost(inHost = true) {
  const calls: [string, unknown][] = [];
  return {
    calls,
    host: {
      inHost,
      callHost: ((name: string, args?: unknown) => {
        calls.push([name, args]);
        return Promise.resolve(null);
      }) as HostCall,
    },
  };
}

describe('followPlayersSetting', () => {
  it('tells the host the stored choice at once and every change after, until stopped', () => {
    const store = createSettingsStore({ storage: () => storage({ followAll: true }), systemLanguage: 'en' });
    const { calls, host } = recordingHost();
    const stop = followPlayersSetting(store, host);
    store.getState().set({ followAll: false });
    store.getState().set({ fontSize: 40 });
    store.getState().set({ followAll: true });
    stop();
    store.getState().set({ followAll: false });
    expect(calls).toEqual([
      ['players_follow', { all: true }],
      ['players_follow', { all: false }],
      ['players_follow', { all: true }],
    ]);
  });

  it('follows only Spotify and Apple Music by default, and asks nothing outside the host', () => {
    const store = createSettingsStore({ storage: () => storage(), systemLanguage: 'en' });
    const inside = recordingHost();
    followPlayersSetting(store, inside.host)();
    expect(inside.calls).toEqual([['players_follow', { all: false }]]);
    const outside = recordingHost(false);
    followPlayersSetting(store, outside.host)();
    expect(outside.calls).toEqual([]);
  });
});
