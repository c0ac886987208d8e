import { describe, expect, it } from 'vitest';
import { parseLrc } from '../lyrics';
import { DEMO_ANALYSIS } from '../study/demoAnalysis';
import { DEMO_LRC } from './demoSong';

describe('the demo lyrics', () => {
  it('parse into the eight analysed lines and the closing blank line', () => {
    const doc = parseLrc(DEMO_LRC);
    const texts = doc.lines.map((l) => l.text);
    expect(texts.slice(0, 8)).toEqual(DEMO_ANALYSIS.lines.map((l) => l.text));
    expect(doc.lines.map((l) => l.t)).toEqual([2, 8, 14, 19.8, 25.6, 31.8, 38, 42.2, 48]);
    expect(DEMO_LRC.endsWith('\n')).toBe(true);
  });
});
