import { describe, expect, it } from 'vitest';
import { hasLineTimestamps, parseLrc } from './lrc';

describe('parseLrc', () => {
  it.each([
    ['[01:02.5]x', 62.5],
    ['[01:02.05]x', 62.05],
    ['[01:02:500]x', 62.5],
    ['[01:02.50]x', 62.5],
    ['[1:2]x', 62],
    ['[100:00.00]x', 6000],
    ['[00:75.00]x', 75],
  ])('reads the line tag of %s as %d s', (text, t) => {
    const { lines } = parseLrc(text);
    expect(lines).toHaveLength(1);
    expect(lines[0].t).toBeCloseTo(t, 9);
    expect(lines[0].text).toBe('x');
  });

  it.each(['[00:12.3456]x', '[0000:12.00]x', '[00:123.00]x', '[00:12.]x', '[00.12.00]x', '[:12]x'])(
    'drops the line %s whose tag is malformed',
    (text) => {
      expect(parseLrc(text).lines).toEqual([]);
    },
  );

  it('copies a line with stacked tags, but not across a blank', () => {
    expect(parseLrc('[00:10.00][00:20.00]Chorus').lines).toEqual([
      { t: 10, text: 'Chorus' },
      { t: 20, text: 'Chorus' },
    ]);
    expect(parseLrc('[00:10.00] [00:20.00]Chorus').lines).toEqual([{ t: 10, text: '[00:20.00]Chorus' }]);
  });

  it('reads metadata lines and ignores bracketed words without a colon', () => {
    const doc = parseLrc('[ar: Someone ]\n[Chorus]\n[TI:Title]\n[ti:Later]\n[#:note]');
    expect(doc.meta).toEqual({ ar: 'Someone', ti: 'Later', '#': 'note' });
    expect(doc.lines).toEqual([]);
  });

  it('splits word tags and keeps the end of the last word', () => {
    const { lines } = parseLrc('[00:01.00]<00:01.00>Hel<00:01.50>lo <00:02.00>world<00:03.00>');
    expect(lines).toEqual([
      {
        t: 1,
        text: 'Hello world',
        words: [
          { t: 1, text: 'Hel' },
          { t: 1.5, text: 'lo ' },
          { t: 2, text: 'world' },
        ],
        wordsEnd: 3,
      },
    ]);
  });

  it('gives text before the first word tag the line time', () => {
    expect(parseLrc('[00:05.00]Oh <00:06.00>yeah').lines).toEqual([
      { t: 5, text: 'Oh yeah', words: [{ t: 5, text: 'Oh ' }, { t: 6, text: 'yeah' }] },
    ]);
  });

  it('drops a blank word in the middle together with its time', () => {
    const [line] = parseLrc('[00:01.00]<00:01.00>a<00:02.00> <00:03.00>b').lines;
    expect(line.words).toEqual([
      { t: 1, text: 'a' },
      { t: 3, text: 'b' },
    ]);
    expect(line.wordsEnd).toBeUndefined();
  });

  it('keeps an empty word list for a line of word tags only', () => {
    expect(parseLrc('[00:01.00]<00:02.00>').lines).toEqual([{ t: 1, text: '', words: [], wordsEnd: 2 }]);
  });

  it('shifts word times for each copy of a repeated line', () => {
    const { lines } = parseLrc('[00:10.00][00:30.00]<00:10.00>la <00:11.00>la<00:12.00>');
    expect(lines[1]).toEqual({
      t: 30,
      text: 'la la',
      words: [
        { t: 30, text: 'la ' },
        { t: 31, text: 'la' },
      ],
      wordsEnd: 32,
    });
    expect(lines[0].words?.[1].t).toBe(11);
  });

  it.each([
    ['500', 9.5],
    ['+500', 9.5],
    ['-250', 10.25],
    ['5e2', 9.5],
    ['.5e3', 9.5],
    ['-0.25e3', 10.25],
    ['abc', 10],
    ['0x10', 10],
    ['', 10],
    ['Infinity', 10],
    ['1e400', 10],
  ])('applies the offset tag %s', (offset, t) => {
    const { lines } = parseLrc(`[offset:${offset}]\n[00:10.00]<00:10.00>a<00:11.00>`);
    expect(lines[0].t).toBeCloseTo(t, 9);
    expect(lines[0].words?.[0].t).toBeCloseTo(t, 9);
    expect(lines[0].wordsEnd).toBeCloseTo(t + 1, 9);
  });

  it('lets an offset push a line below zero and applies a late offset tag to earlier lines', () => {
    expect(parseLrc('[00:00.20]a\n[offset:500]').lines[0].t).toBeCloseTo(-0.3, 9);
  });

  it('keeps an empty timed line', () => {
    expect(parseLrc('[00:01.00]a\n[00:02.00]').lines).toEqual([
      { t: 1, text: 'a' },
      { t: 2, text: '' },
    ]);
  });

  it('parses a file with a byte-order mark and CR LF like one without', () => {
    const plain = '[ti:Song]\n[00:02.00]two\n[00:01.00] one \n';
    const windows = '\uFEFF' + plain.replaceAll('\n', '\r\n');
    expect(parseLrc(windows)).toEqual(parseLrc(plain));
    expect(parseLrc(plain).lines.map((l) => l.text)).toEqual(['one', 'two']);
  });

  it('trims Unicode blanks around lines', () => {
    expect(parseLrc('\u3000\u00a0[00:01.00]\u2003text\u3000\u0085').lines).toEqual([{ t: 1, text: 'text' }]);
  });

  it('sorts stably: equal times keep file order', () => {
    const { lines } = parseLrc('[00:05.00]b\n[00:01.00]a\n[00:05.00]c\n[00:05.00]d');
    expect(lines.map((l) => l.text)).toEqual(['a', 'b', 'c', 'd']);
  });

  it('gives no lines for empty or unrecognised text', () => {
    expect(parseLrc('')).toEqual({ lines: [], meta: {} });
    expect(parseLrc('just words\nmore words').lines).toEqual([]);
  });
});

describe('hasLineTimestamps', () => {
  it.each([
    ['[00:01.00]hello', true],
    ['[ti:x]\n   \t[00:01.00]', true],
    ['\uFEFF[00:01.00]a', true],
    ['[ti:x]\n[ar:y]', false],
    ['text [00:01.00]', false],
    ['', false],
    ['[00:01.0000]', false],
  ])('%j → %s', (text, expected) => {
    expect(hasLineTimestamps(text)).toBe(expected);
  });
});
