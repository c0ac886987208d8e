import { describe, expect, it } from 'vitest';
import { detectSongLanguage, SONG_LANGUAGES } from './language';
import { hasLineTimestamps, parseLrc } from './lrc';
import { trimBlanks } from './text';
import { buildTimedLines } from './timing';

/** Small seeded generator so a failure can be replayed from its seed. */
function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const PIECES = [
  '[', ']', '<', '>', ':', '.', '0', '1', '9', '00', '59', '123', '1234', '[00:01.00]', '[1:2]', '[999:99.999]',
  '<00:01.50>', '<00:02>', '[offset:', '500', '-', '+', 'e', 'e999', 'Infinity', 'NaN', '[ti:', '[#:', ' ', '\t',
  '\r', '\n', '\r\n', '\uFEFF', '\u3000', '\u0085', '\u00a0', '\u2028', '\ud800', '\udc00', '😀', '𠮷', 'a\u0301',
  '君', 'の', 'ー', 'っ', '사랑', 'ฉัน', 'я', 'ñ', '¿', 'ç', 'à', 'Ä', 'ß', 'ã', 'ă', "'", '’', 'the', 'la', '♪',
  '\u0000', '\u001f', '\\', '"', '%', '__proto__', 'constructor',
];

function hostileText(random: () => number): string {
  const length = Math.floor(random() * 60);
  let text = '';
  for (let i = 0; i < length; i++) {
    text +=
      random() < 0.85
        ? PIECES[Math.floor(random() * PIECES.length)]
        : String.fromCharCode(Math.floor(random() * 0x10000));
  }
  return text;
}

describe('parsing and detection on random and hostile text', () => {
  it('never throws, keeps lines sorted and times finite, and timing stays well-formed', () => {
    for (let seed = 1; seed <= 3000; seed++) {
      const text = hostileText(mulberry32(seed));
      const context = `seed ${seed}: ${JSON.stringify(text)}`;

      const doc = parseLrc(text);
      for (let i = 1; i < doc.lines.length; i++) expect(doc.lines[i].t, context).toBeGreaterThanOrEqual(doc.lines[i - 1].t);
      for (const line of doc.lines) {
        expect(Number.isFinite(line.t), context).toBe(true);
        expect(line.text, context).toBe(trimBlanks(line.text));
        if (line.words) expect(trimBlanks(line.words.map((w) => w.text).join('')), context).toBe(line.text);
      }
      expect(typeof hasLineTimestamps(text)).toBe('boolean');

      for (const line of buildTimedLines(doc.lines)) {
        for (const seg of line.segs) expect(seg.b, context).toBeGreaterThanOrEqual(seg.a);
      }

      expect(SONG_LANGUAGES, context).toContain(detectSongLanguage(text));
    }
  });

  it('handles a very long line and many stacked tags', () => {
    const long = `[00:01.00]${'<00:01.00>la '.repeat(5000)}`;
    expect(parseLrc(long).lines[0].words).toHaveLength(5000);
    const stacked = `${'[00:01.00]'.repeat(2000)}x`;
    expect(parseLrc(stacked).lines).toHaveLength(2000);
    expect(detectSongLanguage('の'.repeat(100000))).toBe('ja');
    const blanks = ' \u3000'.repeat(100000);
    expect(parseLrc(`[00:01.00]a${blanks}b${blanks}`).lines[0].text).toBe(`a${blanks}b`);
  });
});
