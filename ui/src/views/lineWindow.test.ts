import { describe, expect, it } from 'vitest';
import { lineWindow } from '.';

describe('the drawn window of lines', () => {
  it.each([
    { name: 'a song of 60 lines is drawn whole', count: 60, current: 30, focused: null, window: { from: 0, to: 60 } },
    { name: 'before the first line of a long record', count: 5000, current: 0, focused: null, window: { from: 0, to: 60 } },
    { name: 'in the middle: 40 lines and more on each side', count: 5000, current: 2510, focused: null, window: { from: 2460, to: 2560 } },
    { name: 'the window stays put within a step', count: 5000, current: 2519, focused: null, window: { from: 2460, to: 2560 } },
    { name: 'near the end', count: 5000, current: 4990, focused: null, window: { from: 4940, to: 5000 } },
    { name: 'a line focused further on is drawn with its neighbours', count: 5000, current: 10, focused: 75, window: { from: 0, to: 120 } },
    { name: 'and one focused before the current line', count: 5000, current: 300, focused: 150, window: { from: 100, to: 360 } },
  ])('$name', ({ count, current, focused, window }) => {
    const drawn = lineWindow(count, current, focused);
    expect(drawn).toEqual(window);
    for (const line of [current, focused ?? current]) {
      expect(line - drawn.from >= 40 || drawn.from === 0).toBe(true);
      expect(drawn.to - line > 40 || drawn.to === count).toBe(true);
    }
  });
});
