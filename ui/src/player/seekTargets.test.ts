import { describe, expect, it } from 'vitest';
import { arrowSeekTarget, progressSeekTarget } from './seekTargets';

describe('seek targets', () => {
  it.each([
    [0.75, 200, 150],
    [0, 200, 0],
    [1.2, 200, 200],
    [0.5, 0, null],
    [Number.NaN, 200, null],
  ])('progress bar at %d of a %d s track seeks to %s', (fraction, duration, target) => {
    expect(progressSeekTarget(fraction, duration)).toBe(target);
  });

  it.each([
    [100, 5, 200, 105],
    [100, -5, 200, 95],
    [198, 5, 200, 199.5],
    [3, -5, 200, 0],
    [10, 5, 0, 0],
  ])('arrow from %d by %d on a %d s track seeks to %d', (position, step, duration, target) => {
    expect(arrowSeekTarget(position, step, duration)).toBe(target);
  });
});
