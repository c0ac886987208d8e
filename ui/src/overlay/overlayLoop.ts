import { documentFrameHost, scheduleFrames, type FrameHost } from '../bridge';
import { CURRENT_LINE_LEAD, findCurrentLine, nextFillChange, partFill, type PartBox, type TimedLine } from '../lyrics';

export interface OverlayLoopOptions {
  /** The element holding the rows; the current row carries `data-current` and its parts `data-seg`. */
  root: HTMLElement;
  lines: readonly TimedLine[];
  /** Display time in seconds (position plus the song's offset). */
  time: () => number;
  running?: () => boolean;
  watchClock?: (onChange: () => void) => () => void;
  /** The line index the view shows now. */
  shown: () => number;
  /** The current line is another one: the view draws it and calls `relayout`. */
  onIndex: (index: number) => void;
  frames?: FrameHost;
  pixelRatio?: () => number;
}

export interface OverlayLoop {
  /** Draws the current time and returns the milliseconds until the next visible change (null: none). */
  tick(): number | null;
  /** The rows were drawn anew or moved: measure the current row's parts again, then draw. */
  relayout(): void;
  wake(): void;
  stop(): void;
}

interface Part {
  el: HTMLElement;
  seg: number;
  ps: number;
  pl: number;
  shown: string;
  box: PartBox | null;
}

/**
 * The overlay's frame loop: writes the current row's fills (edges on whole device pixels) into the styles of
 * its parts and of their sung copy, and asks for frames only while a fill visibly moves; between lines it
 * sleeps until the next one is due, and a paused clock or a hidden window gets no frames.
 */
export function startOverlayLoop(options: OverlayLoopOptions): OverlayLoop {
  const { root, lines, time } = options;
  const running = options.running ?? (() => true);
  const pixelRatio = options.pixelRatio ?? (() => (typeof window !== 'undefined' ? window.devicePixelRatio || 1 : 1));
  let parts: Part[] = [];
  let stopped = false;

  const collect = () => {
    const ratio = pixelRatio();
    parts = Array.from(root.querySelectorAll<HTMLElement>('[data-current] [data-seg]')).map((el) => {
      const rect = el.getBoundingClientRect();
      return {
        el,
        seg: Number(el.dataset.seg),
        ps: Number(el.dataset.ps ?? 0),
        pl: Number(el.dataset.pl ?? 1),
        shown: el.style.getPropertyValue('--p'),
        box: rect.width > 0 ? { x: rect.left * ratio, w: rect.width * ratio } : null,
      };
    });
  };

  const write = (part: Part, fill: number) => {
    const text = String(Math.round(fill * 1e6) / 1e6);
    if (part.shown === text) return;
    part.shown = text;
    part.el.style.setProperty('--p', text);
  };

  const tick = (): number | null => {
    const t = time();
    const index = findCurrentLine(lines, t);
    if (index !== options.shown()) {
      options.onIndex(index);
      return null; // the view draws the new line and calls relayout
    }
    let next = index + 1 < lines.length ? lines[index + 1].start - CURRENT_LINE_LEAD : Infinity;
    const line = index >= 0 ? lines[index] : undefined;
    for (const part of parts) {
      const seg = line?.segs[part.seg];
      if (!seg) continue;
      write(part, partFill(seg, part.ps, part.pl, part.box, t));
      next = Math.min(next, nextFillChange(seg, part.ps, part.pl, part.box, t));
    }
    if (!running() || !Number.isFinite(next)) return null;
    return Math.max(0, (next - t) * 1000);
  };

  const schedule = scheduleFrames(() => (stopped ? null : tick()), options.frames ?? documentFrameHost());
  const unwatchClock = options.watchClock?.(() => schedule.wake()) ?? (() => undefined);
  collect();
  schedule.wake();

  return {
    tick,
    relayout() {
      if (stopped) return;
      collect();
      schedule.wake();
    },
    wake: () => schedule.wake(),
    stop() {
      stopped = true;
      schedule.stop();
      unwatchClock();
    },
  };
}
