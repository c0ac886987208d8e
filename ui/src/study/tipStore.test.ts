import { describe, expect, it } from 'vitest';
import { createTipStore, placeTip, type Tip } from './tipStore';

const frame = { width: 1000, height: 700 };
const size = { width: 292, height: 200 };

describe('placeTip', () => {
  it.each([
    ['above a token in the middle, centred on it', { left: 500, top: 400, bottom: 440, width: 40 }, { left: 374, top: 190 }],
    ['below a token near the top', { left: 500, top: 150, bottom: 190, width: 40 }, { left: 374, top: 200 }],
    ['at the left edge', { left: 0, top: 400, bottom: 440, width: 40 }, { left: 8, top: 190 }],
    ['at the right edge', { left: 980, top: 400, bottom: 440, width: 20 }, { left: 700, top: 190 }],
    ['below and kept off the bottom', { left: 500, top: 200, bottom: 560, width: 40 }, { left: 374, top: 492 }],
    // The flip point: above while the tip's top stays at 60 or lower down, below from 59 up.
    ['above when its top lands exactly on 60', { left: 500, top: 270, bottom: 310, width: 40 }, { left: 374, top: 60 }],
    ['below when its top would land on 59', { left: 500, top: 269, bottom: 309, width: 40 }, { left: 374, top: 319 }],
  ])('puts the tip %s', (_name, rect, place) => {
    expect(placeTip(rect, size, frame)).toEqual(place);
  });

  it('lets the 60 top limit and the 8 left limit win when the frame is too small', () => {
    expect(placeTip({ left: 50, top: 20, bottom: 40, width: 10 }, size, { width: 200, height: 150 })).toEqual({ left: 8, top: 60 });
  });
});

describe('TipStore', () => {
  const tip = (pinned: boolean) => ({ pinned }) as unknown as Tip;
  it('leaves a pinned tip open and closes any tip on close', () => {
    const store = createTipStore();
    store.getState().show(tip(false));
    store.getState().leave();
    expect(store.getState().tip).toBeNull();
    store.getState().show(tip(true));
    store.getState().leave();
    expect(store.getState().tip?.pinned).toBe(true);
    store.getState().close();
    expect(store.getState().tip).toBeNull();
  });
});
