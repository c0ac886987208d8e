import { describe, expect, it } from 'vitest';
import { cleanTitle, normaliseTitle, primaryArtist } from './titles';

describe('cleanTitle', () => {
  it.each([
    ['Song (feat. Someone)', 'Song'],
    ['Song [Remastered 2011]', 'Song'],
    ['Song （Live）', 'Song'],
    ['Song 【Ver.2】', 'Song'],
    ['Song (Deluxe Edition)', 'Song'],
    ['Song (With Strings]', 'Song'],
    ['Song - 2011 Remaster', 'Song'],
    ['Song - Live at Wembley - Part 1', 'Song'],
    ['Song - Part 2', 'Song - Part 2'],
    ['Song-Remix', 'Song-Remix'],
    ['Song (Reprise)', 'Song (Reprise)'],
    ['Song (Bonus Track) - Mono', 'Song'],
    ['  Song  ', 'Song'],
    ['(Live) Song', 'Song'],
  ])('%j → %j', (title, expected) => {
    expect(cleanTitle(title)).toBe(expected);
  });
});

describe('primaryArtist', () => {
  it.each([
    ['A feat. B', 'A'],
    ['A ft B', 'A'],
    ['A FEAT B', 'A'],
    ['A, B & C', 'A'],
    ['A x B', 'A'],
    ['A X B', 'A'],
    ['A/B', 'A'],
    ['A、B', 'A'],
    ['A; B', 'A'],
    ['Axel', 'Axel'],
    ['Daft Punk', 'Daft Punk'],
    ['Featherweight', 'Featherweight'],
    [' , B', ', B'],
    ['  Solo  ', 'Solo'],
  ])('%j → %j', (artist, expected) => {
    expect(primaryArtist(artist)).toBe(expected);
  });
});

describe('normaliseTitle', () => {
  it('makes a full-width title with ideographic blanks equal its ASCII spelling', () => {
    expect(normaliseTitle('ＨＥＬＬＯ　ＷＯＲＬＤ！（ｔｏｋｙｏ）')).toBe(normaliseTitle('hello world (Tokyo)'));
    expect(normaliseTitle('Hello, World!')).toBe('helloworld');
  });

  it('keeps symbols and letters of every script', () => {
    expect(normaliseTitle('君の名は。 ♪ Ünïcode + 1')).toBe('君の名は♪ünïcode+1');
  });
});
