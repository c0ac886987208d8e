import { describe, expect, it } from 'vitest';
import { MAX_LYRICS_BYTES, MAX_LYRIC_LINES, limitLyricsText } from './limits';
import { prepareLyrics } from './prepare';

const timedLine = (i: number) => `[${String(Math.floor(i / 6000)).padStart(2, '0')}:${String(Math.floor(i / 100) % 60).padStart(2, '0')}.${String(i % 100).padStart(2, '0')}]line ${i}`;
const lines = (count: number, make: (i: number) => string = timedLine) => Array.from({ length: count }, (_, i) => make(i)).join('\n');
const utf8Bytes = (text: string) => new TextEncoder().encode(text).length;

describe('limitLyricsText', () => {
  it.each<[string, string, { lines: number; cut: boolean }]>([
    ['a real song', lines(80), { lines: 80, cut: false }],
    ['exactly the line limit', lines(MAX_LYRIC_LINES), { lines: MAX_LYRIC_LINES, cut: false }],
    ['the line limit and a final line break', `${lines(MAX_LYRIC_LINES)}\n`, { lines: MAX_LYRIC_LINES + 1, cut: false }],
    ['one line more', lines(MAX_LYRIC_LINES + 1), { lines: MAX_LYRIC_LINES, cut: true }],
    ['19,000 ordinary lines', lines(19_000), { lines: MAX_LYRIC_LINES, cut: true }],
  ])('keeps %s within the line limit', (_name, text, expected) => {
    const limited = limitLyricsText(text);
    expect(limited.cut).toBe(expected.cut);
    expect(limited.text.split('\n')).toHaveLength(expected.lines);
    expect(text.startsWith(limited.text)).toBe(true);
  });

  it('cuts a text above the byte limit at the end of its last whole line, counting UTF-8 bytes', () => {
    // 300 kB in 900 lines of three-byte characters: under the line limit, over the byte limit.
    const wide = lines(900, (i) => `[00:${String(i % 60).padStart(2, '0')}.00]${'夢'.repeat(110)}`);
    expect(utf8Bytes(wide)).toBeGreaterThan(MAX_LYRICS_BYTES);
    const limited = limitLyricsText(wide);
    expect(limited.cut).toBe(true);
    expect(utf8Bytes(limited.text)).toBeLessThanOrEqual(MAX_LYRICS_BYTES);
    expect(wide.startsWith(`${limited.text}\n`)).toBe(true);
  });

  it('cuts one endless line at the byte limit', () => {
    const limited = limitLyricsText(`[00:01.00]${'la'.repeat(MAX_LYRICS_BYTES)}`);
    expect(limited.cut).toBe(true);
    expect(utf8Bytes(limited.text)).toBe(MAX_LYRICS_BYTES);
  });
});

describe('prepareLyrics within the limits', () => {
  it.each<[string, string]>([
    ['20,000 line tags on one line (200 kB)', `${Array.from({ length: 20_000 }, (_, i) => timedLine(i).slice(0, 10)).join('')}la`],
    ['19,000 ordinary lines (250 kB)', lines(19_000)],
  ])('keeps the first lines of %s and says it cut them', (_name, lrc) => {
    const prepared = prepareLyrics({ kind: 'synced', lrc });
    expect(prepared.cut).toBe(true);
    expect(prepared.timed).toHaveLength(MAX_LYRIC_LINES);
    expect(prepared.timed?.[0].start).toBe(0);
  });

  it('leaves a real song whole', () => {
    const prepared = prepareLyrics({ kind: 'synced', lrc: lines(80) });
    expect(prepared).toMatchObject({ cut: false, plain: null, detected: 'en' });
    expect(prepared.timed).toHaveLength(80);
  });

  it('cuts plain lyrics to the line limit too', () => {
    const prepared = prepareLyrics({ kind: 'plain', text: lines(5000, (i) => `line ${i}`) });
    expect(prepared).toMatchObject({ cut: true, timed: null });
    expect(prepared.plain).toHaveLength(MAX_LYRIC_LINES);
  });
});
