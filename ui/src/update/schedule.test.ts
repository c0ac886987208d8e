import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CHECK_EVERY_MS, scheduleUpdateChecks } from './schedule';
import { createUpdateStore } from './store';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function storeWithCheck() {
  const store = createUpdateStore({ host: null, builtVersion: '0.2.4' });
  const check = vi.fn(async () => undefined);
  store.setState({ check });
  return { store, check };
}

describe('update check schedule', () => {
  it('checks after 4000 ms, then every 6 hours, until stopped', () => {
    const { store, check } = storeWithCheck();
    const stop = scheduleUpdateChecks(store, true);
    // The times themselves, not the constants: a changed delay must fail here.
    vi.advanceTimersByTime(3999);
    expect(check).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(check).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(21_600_000 - 4000 - 1);
    expect(check).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(check).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(21_600_000);
    expect(check).toHaveBeenCalledTimes(3);
    stop();
    vi.advanceTimersByTime(21_600_000 * 2);
    expect(check).toHaveBeenCalledTimes(3);
  });

  it('a stop before the first check cancels it', () => {
    const { store, check } = storeWithCheck();
    scheduleUpdateChecks(store, true)();
    vi.advanceTimersByTime(CHECK_EVERY_MS);
    expect(check).not.toHaveBeenCalled();
  });

  it('runs nothing outside the host', () => {
    const { store, check } = storeWithCheck();
    scheduleUpdateChecks(store, false);
    vi.advanceTimersByTime(CHECK_EVERY_MS);
    expect(check).not.toHaveBeenCalled();
  });
});
