import { describe, expect, it, vi } from 'vitest';
import type { TimedLine } from '../lyrics';
import { manualFrames } from '../bridge/frameTesting';
import { createFillEngine, type FillStyle } from '../fill';
import { startStageLines } from './stageLines';

const lines: TimedLine[] = [
  { start: 2, end: 4, text: 'ab', segs: [{ text: 'a', a: 2, b: 3 }, { text: 'b', a: 3, b: 4 }] },
  { start: 8, end: 9, text: 'c', segs: [{ text: 'c', a: 8, b: 9 }] },
  { start: 14, end: 15, text: 'd', segs: [{ text: 'd', a: 14, b: 15 }] },
];

/** The share of the current line its sung bands uncover (as the e2e tests read it). */
function sungShare(root: Element): number {
  const bands = [...root.querySelectorAll<HTMLElement>('.fill-sung')];
  const width = bands.reduce((sum, b) => sum + parseFloat(b.style.width), 0);
  const shift = (b: HTMLElement) => parseFloat(/translateX\((-?[\d.e-]+)px\)/.exec(b.style.transform)?.[1] ?? 'NaN');
  return bands.reduce((sum, b) => sum + parseFloat(b.style.width) + shift(b), 0) / width;
}

/**
 * A stage of three lines whose parts are `partWidth` CSS pixels wide from x = `partLeft` on one row each
 * (0: not laid out).
 */
function setUp({ stageHeight = 500, lineHeight = 60, gap = 20, partWidth = 0, partLeft = 0, pixelRatio = 1, fillStyle = 'smooth' as FillStyle, scriptedMotion = false } = {}) {
  const stage = document.createElement('div');
  const list = document.createElement('div');
  const layers = document.createElement('div');
  Object.defineProperty(stage, 'clientHeight', { value: stageHeight });
  lines.forEach((line, i) => {
    const el = document.createElement('div');
    el.className = 'line';
    el.dataset.line = String(i);
    Object.defineProperty(el, 'offsetTop', { value: i * (lineHeight + gap) });
    Object.defineProperty(el, 'offsetHeight', { value: lineHeight });
    const row = document.createElement('div');
    row.className = 'row-orig';
    row.getBoundingClientRect = () => new DOMRect(partLeft, i * 80, partWidth * line.segs.length, 40);
    line.segs.forEach((seg, s) => {
      const part = document.createElement('span');
      part.className = 'fill';
      part.dataset.seg = String(s);
      part.textContent = seg.text;
      const rect = new DOMRect(partLeft + s * partWidth, i * 80, partWidth, 40);
      part.getClientRects = () => (partWidth > 0 ? [rect] : []) as unknown as DOMRectList;
      row.append(part);
    });
    el.append(row);
    list.append(el);
  });
  list.append(layers);
  stage.append(list);
  document.body.replaceChildren(stage);
  let now = 0;
  let wallMs = 0;
  let playing = true;
  const clockWatchers = new Set<() => void>();
  const onLineChange = vi.fn();
  const frames = manualFrames();
  const engine = createFillEngine({
    frames,
    running: () => playing,
    watchClock: (onChange: () => void) => (clockWatchers.add(onChange), () => clockWatchers.delete(onChange)),
  });
  const stageLines = startStageLines({
    stage,
    list,
    layers,
    lines,
    time: () => now,
    onLineChange,
    engine,
    observeSize: () => () => undefined,
    pixelRatio: () => pixelRatio,
    fillStyle: () => fillStyle,
    scriptedMotion,
    now: () => wallMs,
  });
  const lineEls = [...list.querySelectorAll<HTMLElement>('.line')];
  /** Moves the clock as the player store would: the engine hears of it and draws in the next frame. */
  const clock = (t: number, run = playing) => {
    now = t;
    playing = run;
    for (const watcher of clockWatchers) watcher();
    frames.runFrames();
  };
  const sung = () => sungShare(layers);
  /** Lets `ms` of local time pass in one frame. */
  const frameAfter = (ms: number) => {
    wallMs += ms;
    frames.runTimers();
    frames.runFrames();
  };
  return { stageLines, list, layers, lineEls, onLineChange, frames, clock, sung, frameAfter, setNow: (t: number) => (now = t) };
}

describe('the stage lines', () => {
  it('before the first line: none current, nothing laid, the first line centred at 42 %', () => {
    const { clock, lineEls, list, layers, onLineChange } = setUp({ partWidth: 100 });
    clock(1.8);
    expect(lineEls.map((el) => el.className)).toEqual(['line', 'line', 'line']);
    expect(layers.children).toHaveLength(0);
    // round(0.42 × 500 − (0 + 30)) = 180
    expect(list.style.transform).toBe('translateY(180px)');
    expect(onLineChange.mock.calls).toEqual([[-1]]);
  });

  it('marks the current and past lines, re-centres on the current one and fills it; a seek back unmarks', () => {
    const { clock, lineEls, list, sung, onLineChange } = setUp({ partWidth: 100 });
    clock(2.5);
    expect(lineEls[0].classList.contains('current')).toBe(true);
    const half = sung();
    clock(3.5);
    expect(sung()).toBeGreaterThan(half);

    clock(8.2);
    expect(lineEls.map((el) => el.className)).toEqual(['line past', 'line current', 'line']);
    // round(210 − (80 + 30)) = 100
    expect(list.style.transform).toBe('translateY(100px)');
    expect(onLineChange.mock.calls).toEqual([[0], [1]]);

    clock(2.1);
    expect(lineEls.map((el) => el.className)).toEqual(['line current', 'line', 'line']);
  });

  it.each([
    { t: 7.82, current: false },
    // a frame and a half before 0.15 s before the start: drawn now, seen on the frame nearest the moment
    { t: 7.827, current: true },
    { t: 7.86, current: true },
  ])('at $t s line 1 (starting at 8 s) is current: $current', ({ t, current }) => {
    const { clock, lineEls } = setUp();
    clock(t);
    expect(lineEls[1].classList.contains('current')).toBe(current);
  });

  it.each([
    // 100 CSS px at x = 10.3, one pixel per 10 ms: the edge at 10.3 + 50 rounds to 60
    { ratio: 1, edge: 60 },
    // at ratio 2: 20.6 + 100 rounds to 121 device pixels, 60.5 CSS pixels
    { ratio: 2, edge: 121 },
  ])('at pixel ratio $ratio every band and move lies on whole device pixels', ({ ratio, edge }) => {
    const { clock, layers } = setUp({ partWidth: 100, partLeft: 10.3, pixelRatio: ratio });
    clock(2.5);
    const bands = [...layers.querySelectorAll<HTMLElement>('.fill-band')];
    expect(bands).toHaveLength(2);
    for (const band of bands) {
      for (const value of [band.style.left, band.style.width, band.style.transform.replace(/[^\d.-]/g, '')]) {
        const device = parseFloat(value) * ratio;
        expect(Math.abs(device - Math.round(device))).toBeLessThan(1e-6);
      }
    }
    const sung = layers.querySelector<HTMLElement>('.fill-sung')!;
    const right = parseFloat(sung.style.left) + parseFloat(sung.style.width) + parseFloat(sung.style.transform.replace(/[^\d.-]/g, ''));
    expect(right * ratio).toBeCloseTo(edge, 6);
  });

  it('a moving fill asks for the frame after its edge has moved a device pixel', () => {
    // Segment "c" fills 10 px in 1 s: one pixel every 100 ms; at 8.2 s the edge (at 2) moves at 8.25 s.
    const { clock, frames } = setUp({ partWidth: 10 });
    clock(8.2);
    expect(frames.frames.size).toBe(0);
    expect([...frames.timers.values()].map((t) => Math.round(t.ms))).toEqual([50]);
  });

  it('between lines and before the first line it sleeps until the next line is due, without frames', () => {
    const { frames, clock, lineEls } = setUp({ partWidth: 100 });
    clock(1);
    // Line 0 is due a frame and a half before 2 − 0.15 s: one timer, no frame.
    expect(frames.frames.size).toBe(0);
    expect([...frames.timers.values()].map((t) => Math.round(t.ms))).toEqual([826]);

    clock(5); // line 0 is full, line 1 due at 7.85 s
    expect(lineEls[0].classList.contains('current')).toBe(true);
    expect(frames.frames.size).toBe(0);
    expect([...frames.timers.values()].map((t) => Math.round(t.ms))).toEqual([2826]);
  });

  it('a paused clock draws once per change and requests no frames; playing again follows the fill', () => {
    const { frames, clock, sung } = setUp({ partWidth: 100 });
    clock(2.5, false);
    const paused = sung();
    expect(paused).toBeGreaterThan(0);
    const requested = frames.requested;
    expect(frames.frames.size + frames.timers.size).toBe(0);
    frames.runFrames();
    expect(frames.requested).toBe(requested);

    clock(3.5, false);
    expect(sung()).toBeGreaterThan(paused);
    expect(frames.frames.size + frames.timers.size).toBe(0);

    clock(3.5, true);
    expect(frames.frames.size).toBe(1);
  });

  it('by word: each word is sung whole from its own time, on a timer to the next word, with no frames between', () => {
    const { frames, clock, sung } = setUp({ partWidth: 100, fillStyle: 'word' });
    clock(2.5);
    // bands from −10 to 210 (0.6 em of room): the first word's right edge at 100 uncovers half
    expect(sung()).toBe(0.5);
    expect(frames.frames.size).toBe(0);
    expect([...frames.timers.values()].map((t) => Math.round(t.ms))).toEqual([476]);
    clock(3);
    expect(sung()).toBe(1);
  });

  it('after the last line is full nothing is scheduled', () => {
    const { frames, clock } = setUp({ partWidth: 100 });
    clock(20);
    expect(frames.frames.size + frames.timers.size).toBe(0);
  });

  it('a hidden window gets no frames until it is shown', () => {
    const { frames, clock, sung, setNow } = setUp({ partWidth: 100 });
    clock(2.5);
    const before = sung();
    expect(frames.frames.size).toBe(1);
    frames.setHidden(true);
    expect(frames.frames.size + frames.timers.size).toBe(0);
    setNow(3.5);
    frames.runFrames();
    expect(sung()).toBe(before);
    frames.setHidden(false);
    frames.runFrames();
    expect(sung()).toBeGreaterThan(before);
  });

  it('stop cancels the pending frame, removes the layers and the lines are never drawn again', () => {
    const { stageLines, frames, clock, layers, lineEls, setNow } = setUp({ partWidth: 100 });
    clock(2.5);
    expect(layers.children.length).toBeGreaterThan(0);
    stageLines.stop();
    expect(frames.frames.size + frames.timers.size).toBe(0);
    expect(layers.children).toHaveLength(0);
    setNow(8.5);
    frames.runFrames();
    expect(lineEls[1].classList.contains('current')).toBe(false);
  });
});

describe('the line change drawn in script (software rendering)', () => {
  it('scrolls to the new line and fades the old one in the engine\'s frames, also on a paused clock, then rests', () => {
    const { clock, list, lineEls, frames, frameAfter } = setUp({ partWidth: 100, scriptedMotion: true });
    expect(list.classList.contains('scripted-motion')).toBe(true);
    clock(5, false); // line 0 current, at 180 − 80 … : translateY(180)
    expect(list.style.transform).toBe('translateY(180px)');
    clock(8.2, false);
    // The scroll starts where the list stood; the line gone past starts fully opaque.
    expect(list.style.transform).toBe('translateY(180px)');
    expect(lineEls[0].style.opacity).toBe('1');
    const offsets: number[] = [];
    for (let i = 0; i < 20 && frames.frames.size + frames.timers.size > 0; i++) {
      frameAfter(50);
      offsets.push(Number(/-?\d+/.exec(list.style.transform)![0]));
    }
    expect(offsets.at(-1)).toBe(100);
    expect(offsets.every((y, i) => i === 0 || y <= offsets[i - 1])).toBe(true);
    expect(offsets.length).toBeGreaterThan(5);
    expect(lineEls[0].style.opacity).toBe('');
    expect(frames.frames.size + frames.timers.size).toBe(0);
  });
});

describe('the fill layers of the current line', () => {
  it('lie over the current row only, hidden from assistive technology, and hand the row its text back after', () => {
    const { clock, layers, lineEls } = setUp({ partWidth: 100 });
    clock(2.5);
    const bands = [...layers.querySelectorAll<HTMLElement>('.fill-band')];
    expect(bands.map((b) => b.className)).toEqual(['fill-band fill-unsung', 'fill-band fill-sung']);
    expect(bands.every((b) => b.getAttribute('aria-hidden') === 'true' && b.textContent === 'ab')).toBe(true);
    expect(lineEls[0].querySelector('.row-orig')!.classList.contains('fill-source')).toBe(true);

    clock(8.5);
    expect([...layers.querySelectorAll('.fill-band')].map((b) => b.textContent)).toEqual(['c', 'c']);
    expect(lineEls[0].querySelector('.row-orig')!.classList.contains('fill-source')).toBe(false);
  });

  it('move with their row when the rows are rearranged', () => {
    const { clock, layers, lineEls, stageLines } = setUp({ partWidth: 100 });
    clock(2.5);
    const top = () => layers.querySelector<HTMLElement>('.fill-sung')!.style.top;
    const before = parseFloat(top());
    const row = lineEls[0].querySelector<HTMLElement>('.row-orig')!;
    // The translation row moved above the original one.
    row.getBoundingClientRect = () => new DOMRect(0, 32, 200, 40);
    for (const part of row.querySelectorAll<HTMLElement>('[data-seg]')) {
      const rect = part.getClientRects()[0];
      part.getClientRects = () => [new DOMRect(rect.x, 32, rect.width, 40)] as unknown as DOMRectList;
    }
    stageLines.relayout();
    expect(parseFloat(top()) - before).toBe(32);
    expect(layers.querySelectorAll('.fill-band')).toHaveLength(2);
  });
});
