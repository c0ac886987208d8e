import type { TimedLine } from '../lyrics';
import { documentFillEngine, startLineFill, type FillEngine, type FillStyle, type FillWait } from '../fill';
import { cubicBezier } from './easing';

/** Where the current line's middle sits, as a share of the stage height. */
export const CENTRE_AT = 0.42;

/** The line change's motion as Stage.css draws it: the scroll to the new line and the old line's fade. */
export const SCROLL_S = 0.52;
export const FADE_S = 0.4;
const scrollEase = cubicBezier(0.2, 0.8, 0.2, 1);
const fadeEase = cubicBezier(0.25, 0.1, 0.25, 1);
/** Opacity of a line gone past (Stage.css). */
const PAST_OPACITY = 0.3;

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
  /**
   * Draws the line change's scroll and fade in the engine's frames (at its capped rate) instead of by CSS
   * transitions, which draw every frame: on software rendering each of those frames repaints the stage.
   */
  scriptedMotion?: boolean;
  /** Local time in ms for the scripted motion. */
  now?: () => number;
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
  const engine = options.engine ?? documentFillEngine();
  const now = options.now ?? (() => performance.now());
  const scripted = options.scriptedMotion ?? false;
  let current = -1;
  let lineEls = new Map<number, HTMLElement>();
  // The scripted motion: the list's shown offset, where it goes, and the line fading out.
  let shownY: number | null = null;
  let scroll: { from: number; to: number; at: number } | null = null;
  let fading: { el: HTMLElement; at: number } | null = null;
  list.classList.toggle('scripted-motion', scripted);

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

  const moveList = (y: number) => {
    shownY = y;
    list.style.transform = `translateY(${y}px)`;
  };

  /** Puts the current line at 42 %: at once, or (scripted, on a line change) by the scroll's motion. */
  const recentre = (lineChanged = false) => {
    const target = lineEls.get(Math.max(current, 0)) ?? lineEls.values().next().value;
    if (!target) return;
    const y = Math.round(CENTRE_AT * stage.clientHeight - (target.offsetTop + target.offsetHeight / 2));
    if (scripted && lineChanged && shownY !== null && shownY !== y) scroll = { from: shownY, to: y, at: now() };
    else if (!scroll || !lineChanged) {
      scroll = null;
      moveList(y);
    } else scroll = { ...scroll, to: y };
  };

  const endFade = () => {
    fading?.el.style.removeProperty('opacity');
    fading = null;
  };

  const drawMotion = (): FillWait => {
    const t = now();
    if (scroll) {
      const p = (t - scroll.at) / (SCROLL_S * 1000);
      moveList(p >= 1 ? scroll.to : Math.round(scroll.from + (scroll.to - scroll.from) * scrollEase(p)));
      if (p >= 1) scroll = null;
    }
    if (fading) {
      const p = (t - fading.at) / (FADE_S * 1000);
      if (p >= 1 || !fading.el.isConnected) endFade();
      else fading.el.style.opacity = String(Math.round((1 - (1 - PAST_OPACITY) * fadeEase(p)) * 1000) / 1000);
    }
    return { move: Infinity, due: Infinity, motion: scroll || fading ? 0 : Infinity };
  };

  // The bands are cut per visual row here too: painted without compositing, a cut per part repaints fewer
  // pixels but its frames cost the same, and its parts' layers slid over each other.
  const fill = startLineFill(engine, {
    lines: options.lines,
    time: options.time,
    fillStyle: options.fillStyle,
    pixelRatio: options.pixelRatio,
    onIndex(index) {
      const was = lineEls.get(current);
      current = index;
      options.onLineChange?.(index);
      collect();
      mark();
      if (scripted) {
        endFade();
        if (was && was.classList.contains('past')) fading = { el: was, at: now() };
      }
      recentre(true);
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
  const removeMotion = scripted ? engine.add({ draw: drawMotion }) : () => undefined;

  return {
    relayout,
    stop() {
      stopped = true;
      fill.stop();
      removeMotion();
      endFade();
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
