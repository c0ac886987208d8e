import jsQR from 'jsqr';
import { describe, expect, it } from 'vitest';
import { qrModeFor, qrSvg, qrSymbolInfo } from './qrSvg';

/** Paints the SVG's module squares into an RGBA bitmap, one pixel per unit, and decodes it. */
function decode(svg: string): string | null {
  const size = Number(/viewBox="0 0 (\d+) \d+"/.exec(svg)![1]);
  const pixels = new Uint8ClampedArray(size * size * 4).fill(255);
  for (const [, x, y] of svg.matchAll(/M(\d+) (\d+)h6v6h-6z/g)) {
    for (let dy = 0; dy < 6; dy++) {
      for (let dx = 0; dx < 6; dx++) {
        const at = ((Number(y) + dy) * size + Number(x) + dx) * 4;
        pixels[at] = pixels[at + 1] = pixels[at + 2] = 0;
      }
    }
  }
  // jsQR wants some light margin around the symbol; pad the bitmap with white.
  const pad = 24;
  const wide = size + pad * 2;
  const padded = new Uint8ClampedArray(wide * wide * 4).fill(255);
  for (let row = 0; row < size; row++) {
    padded.set(pixels.subarray(row * size * 4, (row + 1) * size * 4), ((row + pad) * wide + pad) * 4);
  }
  return jsQR(padded, wide, wide)?.data ?? null;
}

describe('sign-in QR symbol', () => {
  it.each([
    'http://127.0.0.1:8787/dev/device?code=ABCD1234',
    'https://vocabrie.com/cantora/link?c=Zx9-QpL2&n=%E6%A1%8C',
  ])('decodes back to %s', (url) => {
    expect(decode(qrSvg(url))).toBe(url);
  });

  it('draws 6 units per module with a 1-module quiet zone on white', () => {
    const url = 'http://127.0.0.1:8787/dev/device?code=ABCD1234';
    const { size, version } = qrSymbolInfo(url);
    const svg = qrSvg(url);
    expect(svg).toContain(`viewBox="0 0 ${(size + 2) * 6} ${(size + 2) * 6}"`);
    expect(svg).toContain('<rect width="' + (size + 2) * 6);
    expect(svg).toContain('fill="#fff"');
    expect(svg).toContain('M6 6h6v6h-6z'); // the finder pattern's corner starts one module in
    expect(version).toBe(4); // 47 bytes at level M need version 4
  });

  it.each([
    ['0123456789', 'numeric'],
    ['HTTP://EXAMPLE.COM/A B', 'alphanumeric'],
    ['http://example.com', 'byte'],
    ['桌面', 'byte'],
  ])('encodes %s in one %s segment', (text, mode) => {
    expect(qrModeFor(text)).toBe(mode);
  });

  it('keeps the smallest version for text that fits it', () => {
    expect(qrSymbolInfo('01234567890123456789').version).toBe(1);
  });
});
