import { describe, expect, it } from 'vitest';
import { avatarLetter } from './avatar';

describe('avatarLetter', () => {
  it.each([
    [{ displayName: '  mika ', email: 'x@y.z' }, 'M'],
    [{ displayName: '   ', email: ' ann@example.com' }, 'A'],
    [{ displayName: null, email: null }, '?'],
    [null, '?'],
    [{ displayName: '𝒜lice', email: '' }, '𝒜'],
    [{ displayName: 'ßeta', email: '' }, 'SS'],
  ])('%j gives %s', (user, letter) => expect(avatarLetter(user)).toBe(letter));
});
