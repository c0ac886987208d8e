import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { callHost, inHost } from '../bridge';

/** What the host says about starting Cantora when the user signs in to the computer. */
export interface AutostartStatus {
  supported: boolean;
  enabled: boolean;
}

export interface AutostartState {
  /** null until the host answered. */
  status: AutostartStatus | null;
  busy: boolean;
  /** The host's reason when the last change failed. */
  failure: string | null;
  load(): Promise<void>;
  setEnabled(enabled: boolean): Promise<void>;
}

export type AutostartHost = {
  status(): Promise<AutostartStatus>;
  set(enabled: boolean): Promise<AutostartStatus>;
};

/** The sign-in start toggle: the host holds the truth (its autostart entry), this store mirrors it. */
export function createAutostartStore(host: AutostartHost | null): StoreApi<AutostartState> {
  return createStore<AutostartState>()((set, get) => ({
    status: null,
    busy: false,
    failure: null,
    async load() {
      if (!host) return;
      try {
        set({ status: await host.status() });
      } catch (error) {
        set({ status: { supported: false, enabled: false }, failure: String(error) });
      }
    },
    async setEnabled(enabled) {
      if (!host || get().busy) return;
      set({ busy: true, failure: null });
      try {
        set({ status: await host.set(enabled), busy: false });
      } catch (error) {
        set({ busy: false, failure: String(error) });
      }
    },
  }));
}

const hostAutostart: AutostartHost = {
  status: () => callHost('autostart_status'),
  set: (enabled) => callHost('autostart_set', { enabled }),
};

/** The main window's store; outside the host there is nothing to start. */
export const autostartStore = createAutostartStore(inHost ? hostAutostart : null);

export function useAutostart<T>(selector: (state: AutostartState) => T): T {
  return useStore(autostartStore, selector);
}
