import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createToolbarReveal, LEAVE_MS, REVEAL_MS } from '.';

describe('the toolbar reveal', () => {
  let states: boolean[];
  beforeEach(() => {
    vi.useFakeTimers();
    states = [];
  });
  afterEach(() => vi.useRealTimers());

  const make = () => createToolbarReveal((r) => states.push(r));

  it('shows on pointer movement and hides 2500 ms after the last one', () => {
    const reveal = make();
    reveal.move();
    vi.advanceTimersByTime(2000);
    reveal.move();
    vi.advanceTimersByTime(REVEAL_MS - 1);
    expect(reveal.revealed()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(reveal.revealed()).toBe(false);
    expect(states).toEqual([true, false]);
  });

  it('hides 600 ms after the pointer leaves the window', () => {
    const reveal = make();
    reveal.move();
    reveal.leave();
    vi.advanceTimersByTime(LEAVE_MS - 1);
    expect(reveal.revealed()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(reveal.revealed()).toBe(false);
  });

  it('stays open indefinitely while the pointer rests on the toolbar, and restarts 2500 ms when it leaves it', () => {
    const reveal = make();
    reveal.move();
    reveal.hold(true);
    vi.advanceTimersByTime(60_000);
    expect(reveal.revealed()).toBe(true);
    reveal.hold(false);
    vi.advanceTimersByTime(REVEAL_MS - 1);
    expect(reveal.revealed()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(reveal.revealed()).toBe(false);
  });

  it('hides at once on the lock, never shows while locked, and shows again only on the next movement after unlocking', () => {
    const reveal = make();
    reveal.move();
    reveal.setLocked(true);
    expect(reveal.revealed()).toBe(false);
    reveal.move();
    vi.advanceTimersByTime(10);
    expect(reveal.revealed()).toBe(false);
    reveal.setLocked(false);
    expect(reveal.revealed()).toBe(false);
    reveal.move();
    expect(reveal.revealed()).toBe(true);
    expect(states).toEqual([true, false, true]);
  });

  it('fires nothing after it is disposed', () => {
    const reveal = make();
    reveal.move();
    reveal.dispose();
    vi.advanceTimersByTime(REVEAL_MS * 2);
    expect(states).toEqual([true]);
  });
});
