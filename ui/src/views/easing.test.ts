import { describe, expect, it } from 'vitest';
import { cubicBezier } from './easing';

describe('cubic-bezier easing', () => {
  it.each([
    { curve: [0, 0, 1, 1], at: 0.3, value: 0.3 },
    // CSS's "ease" (0.25, 0.1, 0.25, 1) at half time is about 0.8024
    { curve: [0.25, 0.1, 0.25, 1], at: 0.5, value: 0.8024 },
    { curve: [0.2, 0.8, 0.2, 1], at: 0, value: 0 },
    { curve: [0.2, 0.8, 0.2, 1], at: 1, value: 1 },
  ])('$curve at $at is $value', ({ curve, at, value }) => {
    const [x1, y1, x2, y2] = curve;
    expect(cubicBezier(x1, y1, x2, y2)(at)).toBeCloseTo(value, 3);
  });

  it('rises monotonically', () => {
    const ease = cubicBezier(0.2, 0.8, 0.2, 1);
    const values = Array.from({ length: 51 }, (_, i) => ease(i / 50));
    expect(values.every((v, i) => i === 0 || v >= values[i - 1])).toBe(true);
  });
});
