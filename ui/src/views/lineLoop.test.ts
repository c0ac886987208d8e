import { describe, expect, it, vi } from 'vitest';
import type { TimedLine } from '../lyrics';
import { manualFrames } from '../bridge/frameTesting';
import { startLineLoop } from './lineLoop';

const lines: TimedLine[] = [
  { start: 2, end: 4, text: 'ab', segs: [{ text: 'a', a: 2, b: 3 }, { text: 'b', a: 3, b: 4 }] },
  { start: 8, end: 9, text: 'c', segs: [{ text: 'c', a: 8, b: 9 }] },
  { start: 14, end: 15, text: 'd', segs: [{ text: 'd', a: 14, b: 15 }] },
];

/** A stage of three lines; every part is `partWidth` CSS pixels wide at `partLeft` (0: not measured). */
function setUp({ stageHeight = 500, lineHeight = 60, gap = 20, partWidth = 0, partLeft = 0, pixelRatio = 1 } = {}) {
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
      part.getBoundingClientRect = () => new DOMRect(partLeft + s * partWidth, 0, partWidth, 40);
      el.append(part);
    });
    list.append(el);
  });
  stage.append(list);
  let now = 0;
  let playing = true;
  const clockWatchers = new Set<() => void>();
  const onLineChange = vi.fn();
  const frames = manualFrames();
  const loop = startLineLoop({
    stage,
    list,
    lines,
    time: () => now,
    running: () => playing,
    watchClock: (onChange) => (clockWatchers.add(onChange), () => clockWatchers.delete(onChange)),
    onLineChange,
    frames,
    observeSize: () => () => undefined,
    pixelRatio: () => pixelRatio,
  });
  const lineEls = Array.from(list.children) as HTMLElement[];
  const fills = (i: number) => Array.from(lineEls[i].children).map((p) => (p as HTMLElement).style.getPropertyValue('--p'));
  /** Moves the clock as the player store would: the loop hears of it and draws in the next frame. */
  const clock = (t: number, run = playing) => {
    now = t;
    playing = run;
    for (const watcher of clockWatchers) watcher();
    frames.runFrames();
  };
  return { loop, list, lineEls, fills, onLineChange, frames, clock, at: (t: number) => ((now = t), loop.tick()), setNow: (t: number) => (now = t) };
}

describe('line list frame loop', () => {
  it('before the first line: none current, all unfilled, the first line centred at 42 %', () => {
    const { at, lineEls, fills, list, onLineChange } = setUp();
    at(1.8);
    expect(lineEls.map((el) => el.className)).toEqual(['line', 'line', 'line']);
    expect([...fills(0), ...fills(1), ...fills(2)]).toEqual(['0', '0', '0', '0']);
    // round(0.42 × 500 − (0 + 30)) = 180
    expect(list.style.transform).toBe('translateY(180px)');
    expect(onLineChange).toHaveBeenCalledTimes(1);
  });

  it('marks the current and past lines, fills unmeasured parts with three decimals and re-centres on the current line', () => {
    const { at, lineEls, fills, list, onLineChange } = setUp();
    at(2.5);
    expect(lineEls[0].classList.contains('current')).toBe(true);
    expect(fills(0)).toEqual(['0.5', '0']);
    at(3.3333);
    expect(fills(0)).toEqual(['1', '0.333']);
    expect(onLineChange).toHaveBeenCalledTimes(1);

    at(8.2);
    expect(lineEls.map((el) => el.className)).toEqual(['line past', 'line current', 'line']);
    expect(fills(0)).toEqual(['1', '1']);
    expect(fills(1)).toEqual(['0.2']);
    // round(210 − (80 + 30)) = 100
    expect(list.style.transform).toBe('translateY(100px)');
    expect(onLineChange).toHaveBeenCalledTimes(2);

    // Seeking back clears the fills of the lines after the current one.
    at(2.1);
    expect(lineEls.map((el) => el.className)).toEqual(['line current', 'line', 'line']);
    expect(fills(1)).toEqual(['0']);
  });

  it('becomes current 0.15 s before a line starts', () => {
    const { at, lineEls } = setUp();
    at(7.84);
    expect(lineEls[1].classList.contains('current')).toBe(false);
    at(7.86);
    expect(lineEls[1].classList.contains('current')).toBe(true);
  });

  it.each([
    // 100 CSS px at x = 10.3, one pixel per 10 ms: edge 60 → (60 − 10.3) / 100; it moves at 60.5, 2 ms later
    { ratio: 1, t: 2.5, fill: '0.497', wait: 2 },
    // at ratio 2 the part is 200 device pixels wide at x = 20.6: edge 121 → (121 − 20.6) / 200
    { ratio: 2, t: 2.5, fill: '0.502', wait: 4.5 },
  ])('at pixel ratio $ratio the fill edge lands on a whole device pixel and the next frame is due when it moves one pixel', ({ ratio, t, fill, wait }) => {
    const { at, fills } = setUp({ partWidth: 100, partLeft: 10.3, pixelRatio: ratio });
    const next = at(t);
    expect(Number(fills(0)[0]).toFixed(3)).toBe(fill);
    const edge = 10.3 * ratio + Number(fills(0)[0]) * 100 * ratio;
    expect(Math.abs(edge - Math.round(edge))).toBeLessThan(1e-6);
    expect(next).toBeCloseTo(wait, 6);
  });

  it('a slow fill sleeps on a timer until it has moved a device pixel', () => {
    // Segment "c" fills 100 px in 1 s: one pixel per 10 ms, under a frame; a 10 px part moves every 100 ms.
    const { at } = setUp({ partWidth: 10, partLeft: 0 });
    expect(at(8.2)).toBeCloseTo(50, 6);
  });

  it('between lines and before the first line it sleeps until the next line is due, without frames', () => {
    const { frames, clock, lineEls } = setUp({ partWidth: 100 });
    clock(1);
    // Line 1 is due at 2 − 0.15 s: one timer, no frame.
    expect(frames.frames.size).toBe(0);
    expect([...frames.timers.values()].map((t) => Math.round(t.ms))).toEqual([850]);

    clock(5); // line 1 is full, line 2 due at 7.85 s
    expect(lineEls[0].classList.contains('current')).toBe(true);
    expect(frames.frames.size).toBe(0);
    expect([...frames.timers.values()].map((t) => Math.round(t.ms))).toEqual([2850]);
  });

  it('a paused clock draws once per change and requests no frames', () => {
    const { frames, clock, fills } = setUp({ partWidth: 100 });
    clock(2.5, false);
    expect(fills(0)).toEqual(['0.5', '0']);
    const requested = frames.requested;
    expect(frames.frames.size + frames.timers.size).toBe(0);
    frames.runFrames();
    expect(frames.requested).toBe(requested);

    // A seek while paused draws the new position once.
    clock(3.5, false);
    expect(fills(0)).toEqual(['1', '0.5']);
    expect(frames.frames.size + frames.timers.size).toBe(0);

    // Playing again follows the fill frame by frame.
    clock(3.5, true);
    expect(frames.frames.size).toBe(1);
  });

  it('after the last line is full nothing is scheduled', () => {
    const { frames, clock } = setUp({ partWidth: 100 });
    clock(20);
    expect(frames.frames.size + frames.timers.size).toBe(0);
  });

  it('a hidden window gets no frames until it is shown', () => {
    const { frames, clock, fills, setNow } = setUp({ partWidth: 100 });
    clock(2.5);
    expect(frames.frames.size).toBe(1);
    frames.setHidden(true);
    expect(frames.frames.size + frames.timers.size).toBe(0);
    setNow(3.5);
    frames.runFrames();
    expect(fills(0)).toEqual(['0.5', '0']);
    frames.setHidden(false);
    frames.runFrames();
    expect(fills(0)).toEqual(['1', '0.5']);
  });

  it('stop cancels the pending frame and the line list is never drawn again', () => {
    const { loop, frames, clock, fills, setNow } = setUp({ partWidth: 100 });
    clock(2.5);
    expect(frames.frames.size).toBe(1);
    loop.stop();
    expect(frames.frames.size + frames.timers.size).toBe(0);
    setNow(3.5);
    loop.wake();
    frames.runFrames();
    expect(fills(0)).toEqual(['0.5', '0']);
  });
});

describe('sung copy of the current row', () => {
  function stageWithRows() {
    const stage = document.createElement('div');
    const list = document.createElement('div');
    for (const line of lines) {
      const el = document.createElement('div');
      el.className = 'line';
      const row = document.createElement('div');
      row.className = 'row-orig';
      line.segs.forEach((seg, s) => {
        const part = document.createElement('span');
        part.className = 'fill';
        part.dataset.seg = String(s);
        part.textContent = seg.text;
        row.append(part);
      });
      el.append(row);
      list.append(el);
    }
    stage.append(list);
    return { stage, list };
  }

  it('lies over the current row only, hidden from assistive technology, and fills like the row', () => {
    const { stage, list } = stageWithRows();
    let now = 2.5;
    const frames = manualFrames();
    const loop = startLineLoop({ stage, list, lines, time: () => now, frames, observeSize: () => () => undefined });
    frames.runFrames();
    const copies = () => list.querySelectorAll('.line-sung');
    expect(copies()).toHaveLength(1);
    const copy = copies()[0] as HTMLElement;
    expect(copy.parentElement).toBe(list);
    expect(copy.getAttribute('aria-hidden')).toBe('true');
    expect(copy.textContent).toBe('ab');
    expect(list.querySelector('.line.current')?.textContent).toBe('ab');
    const fills = (root: Element) => Array.from(root.querySelectorAll<HTMLElement>('[data-seg]')).map((p) => p.style.getPropertyValue('--p'));
    expect(fills(copy)).toEqual(['0.5', '0']);
    expect(fills(list.querySelector('.line.current')!)).toEqual(['0.5', '0']);

    now = 8.5;
    loop.tick();
    expect(copies()).toHaveLength(1);
    expect(copies()[0].textContent).toBe('c');
    expect(fills(copies()[0])).toEqual(['0.5']);

    loop.stop();
    expect(copies()).toHaveLength(0);
  });

  it('moves with its row when the rows are rearranged', () => {
    const { stage, list } = stageWithRows();
    const row = list.querySelector<HTMLElement>('.line .row-orig')!;
    let rowTop = 30;
    row.getBoundingClientRect = () => new DOMRect(48, rowTop, 600, 50);
    const frames = manualFrames();
    const loop = startLineLoop({ stage, list, lines, time: () => 2.5, frames, observeSize: () => () => undefined });
    frames.runFrames();
    const copy = () => list.querySelector<HTMLElement>('.line-sung')!;
    expect([copy().style.left, copy().style.top, copy().style.width]).toEqual(['48px', '30px', '600px']);
    // The translation row moved above the original one.
    rowTop = 62;
    loop.relayout();
    expect(copy().style.top).toBe('62px');
    expect(list.querySelectorAll('.line-sung')).toHaveLength(1);
    loop.stop();
  });
});
