import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createStorageSpace, FULL_RECHECK_MS, WRITE_CHECK_DELAY_MS } from './storageSpace';

describe('the disk under local storage', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('is asked once per burst of writes, and while full again and again until there is room', async () => {
    let full = false;
    const ask = vi.fn(async () => ({ full }));
    const space = createStorageSpace({ ask });
    for (let i = 0; i < 5; i++) space.noteWrite();
    expect(ask).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(WRITE_CHECK_DELAY_MS);
    expect(ask).toHaveBeenCalledTimes(1);
    expect(space.writesLost()).toBe(false);

    full = true;
    space.noteWrite();
    await vi.advanceTimersByTimeAsync(WRITE_CHECK_DELAY_MS);
    expect(space.store.getState().full).toBe(true);
    expect(space.writesLost()).toBe(true);
    await vi.advanceTimersByTimeAsync(FULL_RECHECK_MS * 2);
    expect(ask).toHaveBeenCalledTimes(4);

    full = false;
    await vi.advanceTimersByTimeAsync(FULL_RECHECK_MS);
    expect(space.store.getState().full).toBe(false);
    await vi.advanceTimersByTimeAsync(FULL_RECHECK_MS * 3);
    expect(ask).toHaveBeenCalledTimes(5) /* nothing more once there is room */;
    space.stop();
  });

  it('answers a fresh reading, keeps what it knew when the host does not answer, and stops its timers', async () => {
    const answers: (boolean | Error)[] = [true, new Error('no host'), false];
    const ask = vi.fn(async () => {
      const next = answers.shift();
      if (next instanceof Error) throw next;
      return { full: next ?? false };
    });
    const space = createStorageSpace({ ask });
    expect(await space.check()).toBe(false);
    expect(await space.check()).toBe(false);
    expect(space.writesLost()).toBe(true);
    expect(await space.check()).toBe(true);

    answers.push(true);
    await space.check();
    space.stop();
    await vi.advanceTimersByTimeAsync(FULL_RECHECK_MS * 3);
    expect(ask).toHaveBeenCalledTimes(4);
  });

  it('is never full where there is no host to ask', async () => {
    const space = createStorageSpace({ ask: null });
    space.noteWrite();
    await vi.advanceTimersByTimeAsync(WRITE_CHECK_DELAY_MS);
    expect(await space.check()).toBe(true);
    expect(space.writesLost()).toBe(false);
  });
});
