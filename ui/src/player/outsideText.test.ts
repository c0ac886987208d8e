import { describe, expect, it } from 'vitest';
import { isolated, shownText } from './outsideText';

describe('outside text', () => {
  it.each([
    ['Song\u001b[31m red\u0007', 'Song[31m red'],
    ['Line one\nLine two\r\nthree', 'Line one Line two  three'],
    ['Tab\there', 'Tab here'],
    ['C1\u009b2J\u0085next', 'C12J next'],
    ['DEL\u007f gone', 'DEL gone'],
    ['\u202eevil', '\u202eevil'],
    ['焼きたての朝', '焼きたての朝'],
  ])('shows %j as %j', (text, shown) => {
    expect(shownText(text)).toBe(shown);
  });

  it('closes an override inside an isolate where the isolate ends', () => {
    expect(isolated('\u202eevil')).toBe('\u2068\u202eevil\u2069');
  });
});
