import { CURRENT_LINE_LEAD, findCurrentLine, nextFillChange, partFill, type PartBox, type TimedLine } from '../lyrics';
import { documentFrameHost, scheduleFrames, type FrameHost } from '../bridge';

/** Where the current line's middle sits, as a share of the stage height. */
export const CENTRE_AT = 0.42;

export interface LineLoopOptions {
  stage: HTMLElement;
  list: HTMLElement;
  lines: readonly TimedLine[];
  /** Display time in seconds (position plus the song's offset). */
  time: () => number;
  /** True while the display time moves; a stopped clock draws once per change and then waits. */
  running?: () => boolean;
  /** Calls back whenever the clock changes outside the loop (seek, pause, play, a correction); returns the unsubscribe. */
  watchClock?: (onChange: () => void) => () => void;
  /** Called whenever the current line changes. */
  onLineChange?: () => void;
  frames?: FrameHost;
  observeSize?: (elements: HTMLElement[], onResize: () => void) => () => void;
  fontsReady?: Promise<unknown> | null;
  /** Device pixels per CSS pixel. */
  pixelRatio?: () => number;
}

interface Part {
  el: HTMLElement;
  ps: number;
  pl: number;
  shown: string;
  box: PartBox | null;
}

export interface LineLoop {
  /** Draws the current time now and returns the milliseconds until the next visible change (null: none). */
  tick: () => number | null;
  recentre: () => void;
  /** Draws in the next frame (the clock changed). */
  wake: () => void;
  /** Measures the current line again and lays its copy anew (the rows moved), then draws in the next frame. */
  relayout: () => void;
  stop: () => void;
}

/**
 * The line list's frame loop: marks the current and past lines, lays the sung copy over the current row, writes
 * fills (edges on whole device pixels) straight into element styles and keeps the current line at 42 % of the
 * stage height. It asks for frames only
 * while the current line's fill visibly moves; between lines it sleeps until the next line is due, and a paused
 * clock or a hidden window gets no frames at all.
 */
export function startLineLoop(options: LineLoopOptions): LineLoop {
  const { stage, list, lines, time } = options;
  const running = options.running ?? (() => true);
  const observeSize = options.observeSize ?? observeWithResizeObserver;
  const pixelRatio = options.pixelRatio ?? (() => (typeof window !== 'undefined' ? window.devicePixelRatio || 1 : 1));

  const lineEls = Array.from(list.querySelectorAll<HTMLElement>(':scope > .line'));
  // parts[line][segment] = the drawn parts of that segment
  const parts: Part[][][] = lineEls.map((lineEl) => {
    const segs: Part[][] = [];
    for (const el of lineEl.querySelectorAll<HTMLElement>('[data-seg]')) {
      const seg = Number(el.dataset.seg);
      (segs[seg] ??= []).push({ el, ps: Number(el.dataset.ps ?? 0), pl: Number(el.dataset.pl ?? 1), shown: '', box: null });
    }
    return segs;
  });

  let current = -2;
  let stopped = false;
  // The sung copy of the current row and its parts (see Stage.css).
  let copy: HTMLElement | null = null;
  let copyParts: Part[][] = [];

  const write = (part: Part, fill: number) => {
    const text = String(Math.round(fill * 1e6) / 1e6);
    if (part.shown === text) return;
    part.shown = text;
    part.el.style.setProperty('--p', text);
  };

  const fillLine = (index: number, fill: number) => {
    for (const seg of parts[index] ?? []) for (const part of seg ?? []) write(part, fill);
  };

  // The copy is cloned once per line change and on resize: the same text at the same width wraps the same.
  const layCopy = () => {
    copy?.remove();
    copy = null;
    copyParts = [];
    const row = lineEls[current]?.querySelector<HTMLElement>('.row-orig');
    if (!row) return;
    copy = row.cloneNode(true) as HTMLElement;
    copy.classList.add('line-sung');
    copy.setAttribute('aria-hidden', 'true');
    const at = row.getBoundingClientRect();
    const origin = list.getBoundingClientRect();
    copy.style.left = `${at.left - origin.left}px`;
    copy.style.top = `${at.top - origin.top}px`;
    copy.style.width = `${at.width}px`;
    for (const el of copy.querySelectorAll<HTMLElement>('[data-seg]')) {
      const seg = Number(el.dataset.seg);
      const shown = el.style.getPropertyValue('--p');
      (copyParts[seg] ??= []).push({ el, ps: Number(el.dataset.ps ?? 0), pl: Number(el.dataset.pl ?? 1), shown, box: null });
    }
    list.append(copy);
  };

  // The current line's parts are measured once per line change and on resize, never per frame.
  const measure = () => {
    layCopy();
    const ratio = pixelRatio();
    for (const segs of [parts[current] ?? [], copyParts]) {
      for (const seg of segs) {
        for (const part of seg ?? []) {
          const rect = part.el.getBoundingClientRect();
          part.box = rect.width > 0 ? { x: rect.left * ratio, w: rect.width * ratio } : null;
        }
      }
    }
  };

  const recentre = () => {
    const target = lineEls[Math.max(current, 0)];
    if (!target) return;
    const y = Math.round(CENTRE_AT * stage.clientHeight - (target.offsetTop + target.offsetHeight / 2));
    list.style.transform = `translateY(${y}px)`;
  };

  const tick = (): number | null => {
    const t = time();
    const index = findCurrentLine(lines, t);
    if (index !== current) {
      lineEls.forEach((el, i) => {
        el.classList.toggle('current', i === index);
        el.classList.toggle('past', i < index);
        if (i < index) fillLine(i, 1);
        else if (i > index) fillLine(i, 0);
      });
      current = index;
      recentre();
      measure();
      options.onLineChange?.();
    }
    let next = current + 1 < lines.length ? lines[current + 1].start - CURRENT_LINE_LEAD : Infinity;
    if (current >= 0) {
      const line = lines[current];
      for (const segs of [parts[current] ?? [], copyParts]) {
        segs.forEach((segParts, s) => {
          const seg = line.segs[s];
          if (!seg || !segParts) return;
          for (const part of segParts) {
            write(part, partFill(seg, part.ps, part.pl, part.box, t));
            next = Math.min(next, nextFillChange(seg, part.ps, part.pl, part.box, t));
          }
        });
      }
    }
    if (!running() || !Number.isFinite(next)) return null;
    return Math.max(0, (next - t) * 1000);
  };

  const schedule = scheduleFrames(() => (stopped ? null : tick()), options.frames ?? documentFrameHost());
  const relayout = () => {
    if (stopped) return;
    recentre();
    measure();
    schedule.wake();
  };
  const unobserve = observeSize([stage, list], relayout);
  const unwatchClock = options.watchClock?.(() => schedule.wake()) ?? (() => undefined);
  options.fontsReady?.then(relayout, () => undefined);
  schedule.wake();

  return {
    tick,
    recentre,
    wake: () => schedule.wake(),
    relayout,
    stop() {
      stopped = true;
      schedule.stop();
      copy?.remove();
      unwatchClock();
      unobserve();
    },
  };
}

function observeWithResizeObserver(elements: HTMLElement[], onResize: () => void): () => void {
  if (typeof ResizeObserver === 'undefined') return () => undefined;
  const observer = new ResizeObserver(() => onResize());
  for (const el of elements) observer.observe(el);
  return () => observer.disconnect();
}
