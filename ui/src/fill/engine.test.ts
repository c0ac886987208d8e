import { describe, expect, it } from 'vitest';
import { manualFrames } from '../bridge/frameTesting';
import { createFillEngine, frameWait, type FillWait } from '.';

describe('the fill engine', () => {
  it.each<[string, FillWait, number | null, number | null]>([
    ['a moving fill draws in the next frame', { move: 4, due: Infinity }, null, 4],
    ['a cap of 30 a second holds a moving fill to the beat, asking half a frame early', { move: 4, due: Infinity }, 30, 1000 / 30 - 8],
    ['a cap never holds back a due change', { move: 4, due: 10 }, 30, 10],
    ['a slow fill is not hurried by the cap', { move: 80, due: Infinity }, 30, 80],
    ['nothing due: no frame', { move: Infinity, due: Infinity }, 30, null],
    ['an overdue change draws now', { move: Infinity, due: -5 }, null, 0],
  ])('%s', (_name, wait, rate, expected) => {
    const got = frameWait(wait, rate);
    if (expected === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(expected, 6);
  });

  it('draws every drawer in one frame and sleeps until the soonest of their changes', () => {
    const frames = manualFrames();
    const engine = createFillEngine({ frames });
    const drawn: string[] = [];
    engine.add({ draw: () => (drawn.push('lines'), { move: Infinity, due: 500 }) });
    const removeBar = engine.add({ draw: () => (drawn.push('bar'), { move: 300, due: 1000 }) });
    frames.runFrames();
    expect(drawn).toEqual(['lines', 'bar']);
    expect([...frames.timers.values()].map((t) => t.ms)).toEqual([300]);
    removeBar();
    removeBar();
    engine.wake();
    frames.runFrames();
    expect([...frames.timers.values()].map((t) => t.ms)).toEqual([500]);
  });

  it('with no drawer left it asks for nothing and stops watching the clock', () => {
    const frames = manualFrames();
    let watchers = 0;
    const engine = createFillEngine({ frames, watchClock: () => (watchers++, () => void watchers--) });
    const remove = engine.add({ draw: () => ({ move: 1, due: Infinity }) });
    expect(watchers).toBe(1);
    remove();
    expect(watchers).toBe(0);
    expect(frames.frames.size + frames.timers.size).toBe(0);
  });
});
