import { createStore, type StoreApi } from 'zustand/vanilla';
import { callHost, inHost } from './host';

/** How long after a write to local storage the host is asked about the disk (writes come in bursts). */
export const WRITE_CHECK_DELAY_MS = 1000;
/** How often the host is asked again while the disk is full, so the notice goes once there is room. */
export const FULL_RECHECK_MS = 5000;

export interface StorageSpaceState {
  /** The data folder's disk has no room for a write: changes stay in memory and are lost at the end. */
  full: boolean;
}

export interface StorageSpace {
  store: StoreApi<StorageSpaceState>;
  /** Asks now; answers whether a write can still reach the disk (true where nobody can tell). */
  check(): Promise<boolean>;
  /** A write to local storage happened: the disk is asked about soon. */
  noteWrite(): void;
  /** Whether writes are being lost as far as is known now. */
  writesLost(): boolean;
  /** Stops the timers. */
  stop(): void;
}

export interface StorageSpaceDeps {
  /** The host's reading of the disk; null where there is no host to ask. */
  ask: (() => Promise<{ full: boolean }>) | null;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

/**
 * The disk under the documents' local storage, as the host sees it: the web view reports every write as done
 * even when the disk is full, so only the host's reading of the free space tells. Asked after writes and, while
 * the disk is full, every FULL_RECHECK_MS until there is room again.
 */
export function createStorageSpace({ ask, setTimer = setTimeout, clearTimer = (t) => clearTimeout(t as ReturnType<typeof setTimeout>) }: StorageSpaceDeps): StorageSpace {
  const store = createStore<StorageSpaceState>(() => ({ full: false }));
  let soon: unknown = null;
  let recheck: unknown = null;

  const check = async (): Promise<boolean> => {
    if (!ask) return true;
    try {
      const { full } = await ask();
      if (full !== store.getState().full) store.setState({ full });
    } catch {
      // No answer: what was known stands.
    }
    const { full } = store.getState();
    if (full && recheck === null) {
      recheck = setTimer(() => {
        recheck = null;
        void check();
      }, FULL_RECHECK_MS);
    }
    return !full;
  };

  return {
    store,
    check,
    noteWrite() {
      if (!ask || soon !== null) return;
      soon = setTimer(() => {
        soon = null;
        void check();
      }, WRITE_CHECK_DELAY_MS);
    },
    writesLost: () => store.getState().full,
    stop() {
      for (const timer of [soon, recheck]) if (timer !== null) clearTimer(timer);
      soon = recheck = null;
    },
  };
}

/** The window's own: the host's `storage_check` inside the host; outside it nothing is ever full. */
export const storageSpace: StorageSpace = createStorageSpace({ ask: inHost ? () => callHost('storage_check') : null });

/** The main window's watch on the disk: asked at once (a disk full since the start), then as writes and the timers go. */
export function followStorageSpace(space: StorageSpace = storageSpace): () => void {
  void space.check();
  return () => space.stop();
}
