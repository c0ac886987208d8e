import { describe, expect, it } from 'vitest';
import { centreOnSomeMonitor, createHeightFollower, nextWindowHeight, parsePosition, POSITION_KEY, restorePosition, savePositionOnMove, type OverlayWindow } from '.';

describe('the window height rule', () => {
  it.each([
    [0, 120.2, 121],
    [121, 121.6, null], // 0.6 px: no resize
    [121, 122, null], // 1 px: no resize
    [121, 123, 123],
    [170, 168.4, null],
    [170, 120, 120],
    [0, 0, null],
  ])('last %d, measured %d → %s', (last, measured, expected) => {
    expect(nextWindowHeight(last, measured)).toBe(expected);
  });

  it('sets the inner size with the current width, only for changes above 1 px', () => {
    const calls: unknown[] = [];
    const win = fakeWindow(calls);
    const height = createHeightFollower(win);
    for (const h of [100, 100.6, 101, 140.2, 140]) height.follow(h);
    expect(calls).toEqual([
      ['window.set_size', { width: 800, height: 100 }],
      ['window.set_size', { width: 800, height: 141 }],
    ]);
  });

  it('waits for a window width, and takes a size the host gave the window as the last applied one', () => {
    const calls: unknown[] = [];
    let width = 0;
    const height = createHeightFollower({ ...fakeWindow(calls), innerWidth: () => width });
    height.follow(85);
    expect(calls).toEqual([]);
    width = 1000;
    height.windowResized(170);
    expect(calls).toEqual([['window.set_size', { width: 1000, height: 85 }]]);
    height.windowResized(85);
    height.windowResized(85.4);
    expect(calls).toHaveLength(1);
  });
});

describe('the saved position', () => {
  const monitors = [
    { position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 } },
    { position: { x: 1920, y: 0 }, size: { width: 1280, height: 1024 } },
  ];

  it.each([
    ['{"x":10,"y":20}', { x: 10, y: 20 }],
    ['{"x":"10","y":20}', null],
    ['[1,2]', null],
    ['null', null],
    ['{broken', null],
  ])('reads %s', (text, expected) => {
    expect(parsePosition(text)).toEqual(expected);
  });

  it.each([
    [{ x: 460, y: 830 }, true],
    [{ x: 2500, y: 400 }, true],
    [{ x: 3300, y: 400 }, false],
    [{ x: -900, y: 400 }, false],
    [{ x: 1500, y: 1000 }, false], // centre (2000, 1085): below the second monitor
  ])('position %o has its centre on a monitor: %s', (position, expected) => {
    expect(centreOnSomeMonitor(position, { width: 1000, height: 170 }, monitors)).toBe(expected);
  });

  it('moves the window to the saved physical position at load, unless it is off every monitor', async () => {
    const calls: unknown[] = [];
    await restorePosition(fakeWindow(calls, { [POSITION_KEY]: '{"x":2000,"y":300}' }, monitors));
    expect(calls.at(-1)).toEqual(['window.set_position', { x: 2000, y: 300, unit: 'physical' }]);
    const off: unknown[] = [];
    await restorePosition(fakeWindow(off, { [POSITION_KEY]: '{"x":5000,"y":300}' }, monitors));
    expect(off.some((c) => (c as unknown[])[0] === 'window.set_position')).toBe(false);
    const none: unknown[] = [];
    await restorePosition(fakeWindow(none, {}, monitors));
    expect(none).toEqual([]);
  });

  it('writes every move', async () => {
    const data: Record<string, string> = {};
    let moved: ((p: { x: number; y: number }) => void) | null = null;
    const win: OverlayWindow = { ...fakeWindow([], data), onMoved: (h) => ((moved = h), Promise.resolve(() => undefined)) };
    const stop = savePositionOnMove(win);
    moved!({ x: 12, y: 34 });
    expect(JSON.parse(data[POSITION_KEY])).toEqual({ x: 12, y: 34 });
    stop();
  });
});

function fakeWindow(calls: unknown[], data: Record<string, string> = {}, monitors: unknown[] = []): OverlayWindow {
  return {
    call: <T,>(name: string, args?: Record<string, unknown>) => {
      if (name === 'window.outer_size') return Promise.resolve({ width: 1000, height: 170 } as T);
      if (name === 'window.monitors') return Promise.resolve(monitors as T);
      calls.push([name, args]);
      return Promise.resolve(null as T);
    },
    onMoved: () => Promise.resolve(() => undefined),
    storage: () => ({ getItem: (k) => data[k] ?? null, setItem: (k, v) => void (data[k] = v) }),
    innerWidth: () => 800,
  };
}
