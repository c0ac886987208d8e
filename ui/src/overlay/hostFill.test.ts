import { describe, expect, it } from 'vitest';
import type { WireFillSchedule } from '../bridge';
import { manualFrames } from '../bridge/frameTesting';
import { createFillEngine, LINE_CHANGE_LEAD, type FillStyle } from '../fill';
import type { TimedLine } from '../lyrics';
import { startHostLineFill, type FillClockReading } from './hostFill';

const lines: TimedLine[] = [
  { start: 2, end: 4, text: 'ab', segs: [{ text: 'a', a: 2, b: 3 }, { text: 'b', a: 3, b: 4 }] },
  { start: 8, end: 9, text: 'c', segs: [{ text: 'c', a: 8, b: 9 }] },
];

/** An overlay row of two 100 px parts, a host that keeps what it is told, and a clock the test moves. */
function setUp(fillStyle: FillStyle = 'smooth') {
  const row = document.createElement('div');
  const source = document.createElement('div');
  const layers = document.createElement('div');
  row.append(source, layers);
  document.body.replaceChildren(row);
  let shown = -2;
  const lay = (index: number) => {
    shown = index;
    source.replaceChildren(
      ...lines[Math.max(0, index)].segs.map((seg, s) => {
        const part = document.createElement('span');
        part.className = 'fill';
        part.dataset.seg = String(s);
        part.textContent = seg.text;
        const rect = new DOMRect(50 + s * 100, 10, 100, 40);
        part.getClientRects = () => [rect] as unknown as DOMRectList;
        return part;
      }),
    );
  };
  source.getBoundingClientRect = () => new DOMRect(40, 10, 220, 40);
  const reading: FillClockReading = { now: 1000, time: 0, running: true };
  const sent: (WireFillSchedule | null)[] = [];
  const clockWatchers = new Set<() => void>();
  const frames = manualFrames();
  const engine = createFillEngine({
    frames,
    running: () => reading.running,
    watchClock: (onChange) => (clockWatchers.add(onChange), () => clockWatchers.delete(onChange)),
  });
  const fill = startHostLineFill(engine, {
    lines,
    clock: () => ({ ...reading }),
    play: (schedule) => sent.push(schedule),
    rate: 30,
    origin: 77,
    pixelRatio: () => 1,
    fillStyle: () => fillStyle,
    onIndex: lay,
    target: () => (shown >= -1 ? { source, layers } : null),
  });
  const draw = () => {
    frames.runTimers();
    frames.runFrames();
  };
  /** The clock as the player store moves it: time passes, or it jumps (seek, pause). */
  const clock = (patch: Partial<FillClockReading>, told = true) => {
    Object.assign(reading, patch);
    if (told) for (const watcher of clockWatchers) watcher();
    draw();
  };
  return { fill, sent, clock, draw, source, layers, frames };
}

describe('the host fill of the desktop lyrics', () => {
  it('hands the host one schedule per line: its row band, the edge over display time and the clock', () => {
    const { sent, clock } = setUp();
    clock({ now: 3500, time: 2.5 });
    const schedule = sent.at(-1)!;
    expect(schedule.layout).toBeGreaterThan(0);
    expect(schedule.clock).toEqual({ origin: 77, now: 3500, time: 2.5, running: true });
    expect(schedule.rate).toBe(30);
    expect(schedule.rows).toHaveLength(1);
    // The band: the text (40…260) with room for shadows and readings (0.6 em of 16 px) on both sides.
    expect(schedule.rows[0]).toMatchObject({ x: 30, width: 240 });
    // From the first part's left at 2 s straight to the second's right at 4 s, then the whole band.
    expect(schedule.rows[0].edge).toEqual([
      [2, 30],
      [2, 50],
      [4, 250],
      [4, 270],
    ]);
  });

  it('lays the sung and unsung copies below the page and gives the row’s own text way to the host', () => {
    const { sent, clock, source, layers } = setUp();
    clock({ now: 3500, time: 2.5 });
    const { shift } = sent.at(-1)!;
    expect(shift.sung).toBeGreaterThanOrEqual(window.innerHeight);
    expect(shift.unsung).toBeGreaterThan(shift.sung);
    const copies = layers.querySelector('.fill-host-copies')!;
    expect(copies.getAttribute('aria-hidden')).toBe('true');
    expect([...copies.children].map((c) => c.className)).toEqual(['fill-sung', 'fill-unsung']);
    expect(source.classList.contains('fill-source')).toBe(true);
  });

  it('tells the host nothing while the clock runs as told, and again on a seek or a pause, with the same pictures', () => {
    const { sent, clock, draw } = setUp();
    clock({ now: 3500, time: 2.5 });
    const count = sent.length;
    const { layout } = sent.at(-1)!;
    clock({ now: 3700, time: 2.7 });
    draw();
    expect(sent).toHaveLength(count);
    clock({ now: 3800, time: 3.4 }); // a seek
    expect(sent).toHaveLength(count + 1);
    expect(sent.at(-1)).toMatchObject({ layout, clock: { now: 3800, time: 3.4, running: true } });
    clock({ now: 3900, time: 3.5, running: false }); // a pause
    expect(sent.at(-1)).toMatchObject({ layout, clock: { now: 3900, time: 3.5, running: false } });
    clock({ now: 9900, time: 3.5, running: false });
    expect(sent.at(-1)!.clock.now).toBe(3900);
  });

  it('gives the next line new pictures, the same line after a relayout too, and stops with nothing to draw', () => {
    const { fill, sent, clock, layers } = setUp();
    clock({ now: 3500, time: 2.5 });
    const first = sent.at(-1)!.layout;
    clock({ now: 9000, time: 8.2 });
    expect(fill.index()).toBe(1);
    expect(sent.at(-1)!.layout).toBeGreaterThan(first);
    const second = sent.at(-1)!.layout;
    fill.relayout();
    expect(sent.at(-1)!.layout).toBeGreaterThan(second);
    expect(layers.querySelectorAll('.fill-host-copies')).toHaveLength(1);
    fill.stop();
    expect(sent.at(-1)).toBeNull();
    expect(layers.querySelector('.fill-host-copies')).toBeNull();
  });

  it('steps by word at each word, a frame and a half early, with no motion between', () => {
    const { sent, clock } = setUp('word');
    clock({ now: 3500, time: 2.5 });
    const at = (t: number) => Math.round((t - LINE_CHANGE_LEAD) * 1e6) / 1e6;
    expect(sent.at(-1)!.rows[0].edge).toEqual([
      [at(2), 30],
      [at(2), 150],
      [at(3), 150],
      [at(3), 270],
    ]);
  });

  it('asks the document for no frame until the next line', () => {
    const { clock, frames } = setUp();
    clock({ now: 3500, time: 2.5 });
    expect(frames.frames.size).toBe(0);
    // One timer: the next line, 8 s less the current-line lead and a frame and a half, from 2.5 s.
    expect([...frames.timers.values()].map((t) => Math.round(t.ms))).toEqual([Math.round((8 - 0.15 - LINE_CHANGE_LEAD - 2.5) * 1000)]);
  });
});
