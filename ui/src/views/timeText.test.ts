import { describe, expect, it } from 'vitest';
import { formatOffset, formatTime } from './timeText';

describe('formatTime', () => {
  it.each([
    [0, '0:00'],
    [9.99, '0:09'],
    [75.9, '1:15'],
    [599, '9:59'],
    [3600, '60:00'],
    [-4, '0:00'],
    [Number.NaN, '0:00'],
  ])('%s s reads %s', (s, text) => expect(formatTime(s)).toBe(text));
});

describe('formatOffset', () => {
  it.each([
    [0, '+0.00s'],
    [-0, '+0.00s'],
    [0.25, '+0.25s'],
    [-0.5, '-0.50s'],
    [1.75, '+1.75s'],
    [-12.25, '-12.25s'],
    [0.001, '+0.00s'],
  ])('%s reads %s', (v, text) => expect(formatOffset(v)).toBe(text));
});
