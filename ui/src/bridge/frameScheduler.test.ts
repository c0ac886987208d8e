import { describe, expect, it, vi } from 'vitest';
import { scheduleFrames } from './frameScheduler';
import { manualFrames } from './frameTesting';

describe('frame schedule', () => {
  it('asks for the next frame only while the change is due within a frame, and sleeps on a timer for a longer wait', () => {
    const frames = manualFrames();
    const waits: (number | null)[] = [5, 200, null];
    const draw = vi.fn(() => waits.shift() ?? null);
    scheduleFrames(draw, frames).wake();
    expect(frames.frames.size).toBe(1);
    frames.runFrames(); // draws, next change in 5 ms
    expect(frames.frames.size).toBe(1);
    frames.runFrames(); // draws, next change in 200 ms
    expect(frames.frames.size).toBe(0);
    expect([...frames.timers.values()].map((t) => t.ms)).toEqual([200]);
    frames.runTimers(); // the timer asks for a frame, which draws and plans nothing
    expect(draw).toHaveBeenCalledTimes(3);
    expect(frames.frames.size + frames.timers.size).toBe(0);
  });

  it('stop cancels the pending frame and the pending timer', () => {
    const frames = manualFrames();
    const draw = vi.fn(() => 0);
    const schedule = scheduleFrames(draw, frames);
    schedule.wake();
    schedule.stop();
    expect(frames.frames.size).toBe(0);
    frames.runFrames();
    expect(draw).not.toHaveBeenCalled();

    const sleeping = scheduleFrames(() => 1000, frames);
    sleeping.wake();
    frames.runFrames();
    expect(frames.timers.size).toBe(1);
    sleeping.stop();
    expect(frames.timers.size).toBe(0);
    sleeping.wake();
    expect(frames.frames.size).toBe(0);
  });

  it('a hidden window gets no frames; showing it draws again', () => {
    const frames = manualFrames();
    const draw = vi.fn(() => 0);
    scheduleFrames(draw, frames).wake();
    frames.setHidden(true);
    expect(frames.frames.size).toBe(0);
    frames.runFrames();
    expect(draw).not.toHaveBeenCalled();
    frames.setHidden(false);
    frames.runFrames();
    expect(draw).toHaveBeenCalledTimes(1);
    expect(frames.frames.size).toBe(1);
  });
});
