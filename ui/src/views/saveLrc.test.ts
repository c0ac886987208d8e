import { describe, expect, it } from 'vitest';
import { lrcFileName } from './saveLrc';

describe('the offered .lrc file name', () => {
  it.each([
    ['plain', 'The Tappers', 'Harbour Lights', 'The Tappers - Harbour Lights.lrc'],
    ['no artist', '', 'Harbour Lights', 'Harbour Lights.lrc'],
    ['no title', 'The Tappers', '  ', 'The Tappers - Lyrics.lrc'],
    ['path and reserved characters', 'AC/DC', 'What? <Live>: "1"', 'AC DC - What Live 1.lrc'],
    ['controls', 'Band\u001b[31m', 'Title\u0007', 'Band [31m - Title.lrc'],
    // A right-to-left override would show the name, and its extension, reversed in a file manager.
    ['direction controls', 'Band', '\u202Egpj.exe', 'Band - gpj.exe.lrc'],
    ['isolates and marks', '\u2067Band\u2069', 'Ti\u200Ftle\u061C', 'Band - Title.lrc'],
    ['leading dots', '', '...hidden', 'hidden.lrc'],
  ])('%s', (_case, artist, title, name) => {
    expect(lrcFileName({ artist, title })).toBe(name);
  });
});
