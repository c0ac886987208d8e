import { describe, expect, it, vi } from 'vitest';
import type { TimedLine } from '../lyrics';
import { startLineLoop } from './lineLoop';

const lines: TimedLine[] = [
  { start: 2, end: 4, text: 'ab', segs: [{ text: 'a', a: 2, b: 3 }, { text: 'b', a: 3, b: 4 }] },
  { start: 8, end: 9, text: 'c', segs: [{ text: 'c', a: 8, b: 9 }] },
  { start: 14, end: 15, text: 'd', segs: [{ text: 'd', a: 14, b: 15 }] },
];

function setUp(stageHeight = 500, lineHeight = 60, gap = 20) {
  const stage = document.createElement('div');
  const list = document.createElement('div');
  Object.defineProperty(stage, 'clientHeight', { value: stageHeight });
  lines.forEach((line, i) => {
    const el = document.createElement('div');
    el.className = 'line';
    Object.defineProperty(el, 'offsetTop', { value: i * (lineHeight + gap) });
    Object.defineProperty(el, 'offsetHeight', { value: lineHeight });
    line.segs.forEach((_, s) => {
      const part = document.createElement('span');
      part.dataset.seg = String(s);
      part.dataset.ps = '0';
      part.dataset.pl = '1';
      el.append(part);
    });
    list.append(el);
  });
  stage.append(list);
  let now = 0;
  const onLineChange = vi.fn();
  const loop = startLineLoop({
    stage,
    list,
    lines,
    time: () => now,
    onLineChange,
    requestFrame: () => 1,
    cancelFrame: () => undefined,
    observeSize: () => () => undefined,
  });
  const lineEls = Array.from(list.children) as HTMLElement[];
  const fills = (i: number) => Array.from(lineEls[i].children).map((p) => (p as HTMLElement).style.getPropertyValue('--p'));
  return { loop, list, lineEls, fills, onLineChange, at: (t: number) => ((now = t), loop.tick()) };
}

describe('line list frame loop', () => {
  it('before the first line: none current, all unfilled, the first line centred at 42 %', () => {
    const { at, lineEls, fills, list, onLineChange } = setUp();
    at(1.8);
    expect(lineEls.map((el) => el.className)).toEqual(['line', 'line', 'line']);
    expect([...fills(0), ...fills(1), ...fills(2)]).toEqual(['0.000', '0.000', '0.000', '0.000']);
    // round(0.42 × 500 − (0 + 30)) = 180
    expect(list.style.transform).toBe('translateY(180px)');
    expect(onLineChange).toHaveBeenCalledTimes(1);
  });

  it('marks the current and past lines, fills with three decimals and re-centres on the current line', () => {
    const { at, lineEls, fills, list, onLineChange } = setUp();
    at(2.5);
    expect(lineEls[0].classList.contains('current')).toBe(true);
    expect(fills(0)).toEqual(['0.500', '0.000']);
    at(3.3333);
    expect(fills(0)).toEqual(['1.000', '0.333']);
    expect(onLineChange).toHaveBeenCalledTimes(1);

    at(8.2);
    expect(lineEls.map((el) => el.className)).toEqual(['line past', 'line current', 'line']);
    expect(fills(0)).toEqual(['1.000', '1.000']);
    expect(fills(1)).toEqual(['0.200']);
    // round(210 − (80 + 30)) = 100
    expect(list.style.transform).toBe('translateY(100px)');
    expect(onLineChange).toHaveBeenCalledTimes(2);

    // Seeking back clears the fills of the lines after the current one.
    at(2.1);
    expect(lineEls.map((el) => el.className)).toEqual(['line current', 'line', 'line']);
    expect(fills(1)).toEqual(['0.000']);
  });

  it('becomes current 0.15 s before a line starts', () => {
    const { at, lineEls } = setUp();
    at(7.84);
    expect(lineEls[1].classList.contains('current')).toBe(false);
    at(7.86);
    expect(lineEls[1].classList.contains('current')).toBe(true);
  });
});
