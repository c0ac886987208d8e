import { findCurrentLine, partProgress, segmentProgress, type TimedLine } from '../lyrics';

/** Where the current line's middle sits, as a share of the stage height. */
export const CENTRE_AT = 0.42;

export interface LineLoopOptions {
  stage: HTMLElement;
  list: HTMLElement;
  lines: readonly TimedLine[];
  /** Display time in seconds (position plus the song's offset). */
  time: () => number;
  /** Called whenever the current line changes. */
  onLineChange?: () => void;
  requestFrame?: (cb: () => void) => number;
  cancelFrame?: (id: number) => void;
  observeSize?: (elements: HTMLElement[], onResize: () => void) => () => void;
  fontsReady?: Promise<unknown> | null;
}

interface Part {
  el: HTMLElement;
  ps: number;
  pl: number;
  shown: string;
}

/**
 * The line list's frame loop: marks the current and past lines, writes fills (three decimals)
 * straight into element styles and keeps the current line at 42 % of the stage height.
 * Returns the stop action.
 */
export function startLineLoop(options: LineLoopOptions): { stop: () => void; tick: () => void; recentre: () => void } {
  const { stage, list, lines, time } = options;
  const requestFrame = options.requestFrame ?? ((cb) => requestAnimationFrame(cb));
  const cancelFrame = options.cancelFrame ?? ((id) => cancelAnimationFrame(id));
  const observeSize = options.observeSize ?? observeWithResizeObserver;

  const lineEls = Array.from(list.querySelectorAll<HTMLElement>(':scope > .line'));
  // parts[line][segment] = the drawn parts of that segment
  const parts: Part[][][] = lineEls.map((lineEl) => {
    const segs: Part[][] = [];
    for (const el of lineEl.querySelectorAll<HTMLElement>('[data-seg]')) {
      const seg = Number(el.dataset.seg);
      (segs[seg] ??= []).push({ el, ps: Number(el.dataset.ps ?? 0), pl: Number(el.dataset.pl ?? 1), shown: '' });
    }
    return segs;
  });

  let current = -2;
  let frame: number | null = null;
  let stopped = false;

  const write = (part: Part, fill: number) => {
    const text = fill.toFixed(3);
    if (part.shown === text) return;
    part.shown = text;
    part.el.style.setProperty('--p', text);
  };

  const fillLine = (index: number, fill: number) => {
    for (const seg of parts[index] ?? []) for (const part of seg ?? []) write(part, fill);
  };

  const recentre = () => {
    const target = lineEls[Math.max(current, 0)];
    if (!target) return;
    const y = Math.round(CENTRE_AT * stage.clientHeight - (target.offsetTop + target.offsetHeight / 2));
    list.style.transform = `translateY(${y}px)`;
  };

  const tick = () => {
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
      options.onLineChange?.();
    }
    if (current >= 0) {
      const line = lines[current];
      parts[current]?.forEach((segParts, s) => {
        const seg = line.segs[s];
        if (!seg || !segParts) return;
        const progress = segmentProgress(seg, t);
        for (const part of segParts) write(part, partProgress(progress, part.ps, part.pl));
      });
    }
  };

  const loop = () => {
    if (stopped) return;
    tick();
    frame = requestFrame(loop);
  };

  const unobserve = observeSize([stage, list], recentre);
  options.fontsReady?.then(() => !stopped && recentre(), () => undefined);
  frame = requestFrame(loop);

  return {
    tick,
    recentre,
    stop() {
      stopped = true;
      if (frame !== null) cancelFrame(frame);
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
