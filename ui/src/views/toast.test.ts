import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastStore, resetToast, showToast } from './toast';

describe('showToast', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    resetToast();
  });
  afterEach(() => vi.useRealTimers());

  it('shows the message as a success by default and hides it after 2600 ms', () => {
    showToast('Imported');
    expect(ToastStore.getState()).toMatchObject({ msg: 'Imported', kind: 'success', seq: 1 });
    vi.advanceTimersByTime(2599);
    expect(ToastStore.getState().msg).toBe('Imported');
    vi.advanceTimersByTime(1);
    expect(ToastStore.getState().msg).toBeNull();
  });

  it('keeps a replaced notice up until 2.6 s after the newer call', () => {
    showToast('first');
    vi.advanceTimersByTime(2000);
    showToast('second', 'error');
    expect(ToastStore.getState()).toMatchObject({ msg: 'second', kind: 'error', seq: 2 });
    vi.advanceTimersByTime(2599);
    expect(ToastStore.getState().msg).toBe('second');
    vi.advanceTimersByTime(1);
    expect(ToastStore.getState().msg).toBeNull();
  });
});
