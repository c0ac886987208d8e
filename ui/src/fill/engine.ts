import { documentFrameHost, FRAME_MS, scheduleFrames, type FrameHost, type FrameSchedule } from '../bridge';

/**
 * When a drawer next changes what it shows, in milliseconds from now (Infinity: not until it is woken).
 * `move`: a fill edge that moves one device pixel; many of these in a row make a motion, which a frame-rate cap
 * may thin out (the clock's next second goes with them). `due`: a discrete change (a new line, a word's step) drawn on time.
 */
export interface FillWait {
  move: number;
  due: number;
  /** A motion of the view itself (a scroll, a fade): drawn whether the clock runs or not, capped like `move`. */
  motion?: number;
}

export const NOTHING_DUE: FillWait = { move: Infinity, due: Infinity };

/** One view the engine draws: the stage's lines, the overlay's row, the progress bar. */
export interface FillDrawer {
  /** Draws the current display time and tells when it next changes visibly. */
  draw(): FillWait;
}

export interface FillEngine {
  /** Adds a drawer (drawn in the next frame); returns its removal. */
  add(drawer: FillDrawer): () => void;
  /** Draws every drawer in the next frame (the clock or a layout changed). */
  wake(): void;
  /** Caps moving fills at this many frames a second (null: every frame); discrete changes stay on time. */
  setRate(perSecond: number | null): void;
}

export interface FillEngineOptions {
  frames?: FrameHost;
  /** True while the display time moves; a stopped clock draws once per change and then waits. */
  running?: () => boolean;
  /** Calls back whenever the clock changes outside the engine (seek, pause, play); returns the unsubscribe. */
  watchClock?: (onChange: () => void) => () => void;
}

/** The earliest of several waits. */
export function soonest(a: FillWait, b: FillWait): FillWait {
  return { move: Math.min(a.move, b.move), due: Math.min(a.due, b.due), motion: Math.min(a.motion ?? Infinity, b.motion ?? Infinity) };
}

/**
 * The milliseconds until the next frame for a wait, with moving fills held to `rate` frames a second. A capped
 * wait asks half a frame early, so the frame it gets is the one on the cap's beat, not the one after it.
 */
export function frameWait(wait: FillWait, rate: number | null): number | null {
  let move = Math.min(wait.move, wait.motion ?? Infinity);
  if (rate !== null && rate > 0 && Number.isFinite(move)) move = Math.max(move, 1000 / rate - FRAME_MS / 2);
  const next = Math.min(move, wait.due);
  return Number.isFinite(next) ? Math.max(0, next) : null;
}

/**
 * The one frame loop of a document: every fill (lines, overlay row, progress bar) is a drawer of it, so a frame
 * draws them all and the document asks for frames only while one of them visibly moves; between changes it
 * sleeps on one timer, and a paused clock or a hidden window gets no frames at all.
 */
export function createFillEngine(options: FillEngineOptions = {}): FillEngine {
  const running = options.running ?? (() => true);
  const drawers = new Set<FillDrawer>();
  let rate: number | null = null;
  let schedule: FrameSchedule | null = null;
  let unwatchClock: (() => void) | null = null;

  const draw = (): number | null => {
    let wait = NOTHING_DUE;
    for (const drawer of [...drawers]) if (drawers.has(drawer)) wait = soonest(wait, drawer.draw());
    // A stopped clock moves no fill; only the view's own motion goes on.
    return frameWait(running() ? wait : { move: Infinity, due: Infinity, motion: wait.motion }, rate);
  };

  // Frames and the clock are only watched while something is drawn.
  const start = () => {
    schedule = scheduleFrames(draw, options.frames ?? documentFrameHost());
    unwatchClock = options.watchClock?.(() => schedule?.wake()) ?? null;
  };
  const end = () => {
    schedule?.stop();
    unwatchClock?.();
    schedule = null;
    unwatchClock = null;
  };

  return {
    add(drawer) {
      drawers.add(drawer);
      if (!schedule) start();
      schedule!.wake();
      return () => {
        if (!drawers.delete(drawer)) return;
        if (drawers.size === 0) end();
      };
    },
    wake: () => schedule?.wake(),
    setRate(perSecond) {
      if (perSecond === rate) return;
      rate = perSecond;
      schedule?.wake();
    },
  };
}
