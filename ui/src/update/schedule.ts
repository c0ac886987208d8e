import type { UpdateStore } from './store';

/** The first check after start, then one every six hours. */
export const FIRST_CHECK_MS = 4000;
export const CHECK_EVERY_MS = 21_600_000;

/** Learns how this copy was installed at once, then runs the store's checks on that schedule (only in the
 * host); returns the stop that cancels both timers. */
export function scheduleUpdateChecks(store: UpdateStore, inHost: boolean): () => void {
  if (!inHost) return () => undefined;
  void store.getState().readInstallation();
  const check = () => void store.getState().check();
  const first = setTimeout(check, FIRST_CHECK_MS);
  const every = setInterval(check, CHECK_EVERY_MS);
  return () => {
    clearTimeout(first);
    clearInterval(every);
  };
}
