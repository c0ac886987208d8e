import type { TimedLine } from '../lyrics';
import { documentFillEngine, startLineFill, type FillEngine, type FillStyle } from '../fill';

/** Where the current line's middle sits, as a share of the stage height. */
export const CENTRE_AT = 0.42;

export interface StageLinesOptions {
  stage: HTMLElement;
  /** The column of `.line` elements (`data-line`: the line's index), moved as a whole. */
  list: HTMLElement;
  /** Where the fill layers of the current line go: a positioned element inside the list. */
  layers: HTMLElement;
  lines: readonly TimedLine[];
  /** Display time in seconds (position plus the song's offset). */
  time: () => number;
  /** The current line changed; the list must draw that line's element before this returns. */
  onLineChange?: (index: number) => void;
  engine?: FillEngine;
  fillStyle?: () => FillStyle;
  observeSize?: (elements: HTMLElement[], onResize: () => void) => () => void;
  fontsReady?: Promise<unknown> | null;
  /** Device pixels per CSS pixel. */
  pixelRatio?: () => number;
}

export interface StageLines {
  /** The drawn lines or their layout changed: marks them again, re-centres and lays the fill anew. */
  relayout(): void;
  stop(): void;
}

/**
 * The stage's side of the fill: marks the current and past lines among the drawn ones, keeps the current line at
 * 42 % of the stage height, and fills it through the document's fill engine.
 */
export function startStageLines(options: StageLinesOptions): StageLines {
  const { stage, list, layers } = options;
  const observeSize = options.observeSize ?? observeWithResizeObserver;
  let current = -1;
  let lineEls = new Map<number, HTMLElement>();

  const collect = () => {
    lineEls = new Map();
    for (const el of list.querySelectorAll<HTMLElement>(':scope > .line')) lineEls.set(Number(el.dataset.line), el);
  };

  const mark = () => {
    for (const [i, el] of lineEls) {
      el.classList.toggle('current', i === current);
      el.classList.toggle('past', i < current);
    }
  };

  const recentre = () => {
    const target = lineEls.get(Math.max(current, 0)) ?? lineEls.values().next().value;
    if (!target) return;
    const y = Math.round(CENTRE_AT * stage.clientHeight - (target.offsetTop + target.offsetHeight / 2));
    list.style.transform = `translateY(${y}px)`;
  };

  const fill = startLineFill(options.engine ?? documentFillEngine(), {
    lines: options.lines,
    time: options.time,
    fillStyle: options.fillStyle,
    pixelRatio: options.pixelRatio,
    onIndex(index) {
      current = index;
      options.onLineChange?.(index);
      collect();
      mark();
      recentre();
    },
    target(index) {
      const source = lineEls.get(index)?.querySelector<HTMLElement>('.row-orig');
      return source ? { source, layers } : null;
    },
  });

  let stopped = false;
  const relayout = () => {
    if (stopped) return;
    collect();
    mark();
    recentre();
    fill.relayout();
  };
  const unobserve = observeSize([stage, list], relayout);
  options.fontsReady?.then(relayout, () => undefined);

  return {
    relayout,
    stop() {
      stopped = true;
      fill.stop();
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
