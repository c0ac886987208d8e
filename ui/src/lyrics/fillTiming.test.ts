import { describe, expect, it } from 'vitest';
import { nextFillChange, partFill, wholePixelFill } from './fillTiming';

const seg = { text: 'ab', a: 10, b: 11 };

describe('whole-pixel fills', () => {
  it.each([
    { fill: 0, box: { x: 3.4, w: 50 }, drawn: 0 },
    { fill: 1, box: { x: 3.4, w: 50 }, drawn: 1 },
    // edge 3.4 + 25 = 28.4 → 28
    { fill: 0.5, box: { x: 3.4, w: 50 }, drawn: (28 - 3.4) / 50 },
    // edge 3.45 → 3, left of the part
    { fill: 0.001, box: { x: 3.4, w: 50 }, drawn: 0 },
    // edge 3.9 → 4
    { fill: 0.01, box: { x: 3.4, w: 50 }, drawn: 0.6 / 50 },
    { fill: 0.5, box: null, drawn: 0.5 },
    { fill: 0.12345, box: null, drawn: 0.123 },
  ])('fill $fill in box $box is drawn as $drawn', ({ fill, box, drawn }) => {
    expect(wholePixelFill(fill, box)).toBeCloseTo(drawn, 9);
  });

  it('a part of the second half of a segment fills only in that half', () => {
    expect(partFill(seg, 0.5, 0.5, { x: 0, w: 100 }, 10.25)).toBe(0);
    expect(partFill(seg, 0.5, 0.5, { x: 0, w: 100 }, 10.75)).toBe(0.5);
  });

  it.each([
    // 100 px over 1 s: the edge at 50 moves at 50.5 px, 5 ms later
    { t: 10.5, part: [0, 1], box: { x: 0, w: 100 }, next: 10.505 },
    // before the segment starts: the first pixel at 0.5 px
    { t: 9, part: [0, 1], box: { x: 0, w: 100 }, next: 10.005 },
    // second half of the segment: 100 px over 0.5 s
    { t: 10, part: [0.5, 0.5], box: { x: 0, w: 100 }, next: 10.5025 },
    { t: 11, part: [0, 1], box: { x: 0, w: 100 }, next: Infinity },
    { t: 10.999, part: [0, 1], box: { x: 0, w: 100 }, next: Infinity },
    { t: 10.5, part: [0, 1], box: null, next: Infinity },
  ])('at $t the part $part in $box next changes at $next', ({ t, part, box, next }) => {
    expect(nextFillChange(seg, part[0], part[1], box, t)).toBeCloseTo(next, 9);
  });
});
