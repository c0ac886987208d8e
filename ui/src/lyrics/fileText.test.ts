import { describe, expect, it } from 'vitest';
import { lyricsFileText } from './fileText';

const utf16 = (text: string, littleEnd: boolean) => {
  const units = [...text].flatMap((c) => {
    const code = c.charCodeAt(0);
    return littleEnd ? [code & 0xff, code >> 8] : [code >> 8, code & 0xff];
  });
  return new Uint8Array(littleEnd ? [0xff, 0xfe, ...units] : [0xfe, 0xff, ...units]);
};

describe('lyricsFileText', () => {
  it.each<[string, Uint8Array, string | null]>([
    ['UTF-8', new TextEncoder().encode('[00:01.00]Café'), '[00:01.00]Café'],
    ['UTF-8 with its mark', new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode('[00:01.00]歌')]), '[00:01.00]歌'],
    ['UTF-16, little end first', utf16('[00:01.00]はい', true), '[00:01.00]はい'],
    ['UTF-16, big end first', utf16('[00:01.00]はい', false), '[00:01.00]はい'],
    ['Latin-1', new Uint8Array([...new TextEncoder().encode('Caf'), 0xe9, 0x20, 0x63, 0x72, 0xe8, 0x6d, 0x65]), 'Café crème'],
    ['Windows-1252 quotes and euro', new Uint8Array([0x93, 0x61, 0x94, 0x20, 0x80]), '“a” €'],
    ['a song file chosen by mistake', new Uint8Array([0x49, 0x44, 0x33, 0x04, 0, 0, 0, 0, 0x02, 0x01, 0xff, 0xfb]), null],
    ['control characters throughout', new Uint8Array(Array.from({ length: 50 }, (_, i) => (i % 2 ? 0x01 : 0x61))), null],
  ])('%s', (_, bytes, text) => {
    expect(lyricsFileText(bytes)).toBe(text);
  });
});
