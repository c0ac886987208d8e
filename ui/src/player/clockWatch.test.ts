import { describe, expect, it } from 'vitest';
import type { PlaybackClock } from './clock';
import { clockMoved } from './clockWatch';

const running: PlaybackClock = { key: 'k', anchorPos: 10, anchorAt: 1000, playing: true, duration: 200 };

describe('clock changes that can change the drawing', () => {
  it.each([
    ['the same clock', running, running, false],
    ['a report re-anchoring a running clock on its own course', running, { ...running, anchorPos: 11, anchorAt: 2000 }, false],
    ['a correction of 3 ms', running, { ...running, anchorPos: 11.003, anchorAt: 2000 }, false],
    ['a correction of 50 ms', running, { ...running, anchorPos: 11.05, anchorAt: 2000 }, true],
    ['a seek', running, { ...running, anchorPos: 40, anchorAt: 2000 }, true],
    ['a pause', running, { ...running, anchorPos: 11, anchorAt: 2000, playing: false }, true],
    ['a paused clock re-anchored where it stood', { ...running, playing: false }, { ...running, anchorAt: 3000, playing: false }, false],
    ['another track', running, { ...running, key: 'other' }, true],
    ['a new length', running, { ...running, duration: 201 }, true],
    ['the track ending', running, null, true],
  ] as const)('%s: %s', (_name, before, after, moved) => {
    expect(clockMoved(before, after, 2500)).toBe(moved);
  });
});
