import { describe, expect, it } from 'vitest';
import { clockPosition, localTimeOf, mergeSample, type PlaybackClock } from './clock';
import { songKey, trackKey } from './keys';
import { testTrack } from './testing';


const running = (over: Partial<PlaybackClock> = {}): PlaybackClock => ({
  key: trackKey(testTrack()),
  anchorPos: 10,
  anchorAt: 5000,
  playing: true,
  duration: 200,
  ...over,
});

describe('trackKey and songKey', () => {
  it.each([
    [199.4, '199'],
    [199.5, '200'],
    [199.6, '200'],
    [0, '0'],
  ])('rounds a duration of %d to %s', (duration, rounded) => {
    expect(songKey(testTrack({ duration }))).toBe(`song|artist|${rounded}`);
    expect(trackKey(testTrack({ duration }))).toBe(`spotify|id-1|Song|Artist|${rounded}`);
  });

  it('shares the song key across players while the track key differs', () => {
    const a = testTrack({ source: 'spotify', trackId: 'x' });
    const b = testTrack({ source: 'music', trackId: 'y' });
    expect(songKey(a)).toBe(songKey(b));
    expect(trackKey(a)).not.toBe(trackKey(b));
  });

  it('lower-cases the song key with full Unicode mappings', () => {
    expect(songKey(testTrack({ title: 'ÉTÉ ΣΟΦΟΣ', artist: 'İstanbul' }))).toBe('été σοφος|i̇stanbul|200');
  });
});

describe('clockPosition', () => {
  it.each<[string, Partial<PlaybackClock>, number, number]>([
    ['runs from the anchor', {}, 6500, 11.5],
    ['stands still when paused', { playing: false }, 99999, 10],
    ['stops at the duration', { duration: 200 }, 5000 + 500_000, 200],
    ['runs without limit when the duration is 0', { duration: 0 }, 5000 + 500_000, 510],
    ['has no lower limit', {}, 0, 5],
  ])('%s', (_name, over, t, position) => {
    expect(clockPosition(running(over), t)).toBeCloseTo(position, 9);
  });
});

describe('mergeSample', () => {
  it('absorbs a 0.1 s drift by a third', () => {
    const next = mergeSample(running(), testTrack({ position: 11.1 }), 6000);
    expect(next.anchorPos).toBeCloseTo(11 + 0.1 / 3, 9);
    expect(next.anchorAt).toBe(6000);
    expect(next.key).toBe(running().key);
  });

  it.each([
    ['jumps on a drift of 0.3 s', 11.3, 11.3],
    ['absorbs a drift of exactly 0.25 s', 11.25, 11 + 0.25 / 3],
    ['absorbs a drift of -0.25 s', 10.75, 11 - 0.25 / 3],
    ['jumps on a drift of -0.3 s', 10.7, 10.7],
  ])('%s', (_name, position, anchorPos) => {
    expect(mergeSample(running(), testTrack({ position }), 6000).anchorPos).toBeCloseTo(anchorPos, 9);
  });

  it('takes the fresh clock on no previous clock, a new track or a play/pause change', () => {
    const fresh = { anchorPos: 11.1, anchorAt: 6000 };
    expect(mergeSample(null, testTrack({ position: 11.1 }), 6000)).toMatchObject(fresh);
    expect(mergeSample(running(), testTrack({ position: 11.1, source: 'music' }), 6000)).toMatchObject(fresh);
    expect(mergeSample(running(), testTrack({ position: 11.1, playing: false }), 6000)).toMatchObject({
      ...fresh,
      playing: false,
    });
  });

  it('takes the new duration when it absorbs', () => {
    expect(mergeSample(running(), testTrack({ position: 11, duration: 200.4 }), 6000).duration).toBe(200.4);
  });
});

describe('localTimeOf', () => {
  it('anchors an event stamped 300 ms ago 300 ms before local now', () => {
    expect(localTimeOf(1_700_000_000_000 - 300, 5000, 1_700_000_000_000)).toBe(4700);
  });
});
