/** Where a drawing loop gets its frames, timers and the window's visibility. */
export interface FrameHost {
  requestFrame(cb: () => void): number;
  cancelFrame(id: number): void;
  setTimer(cb: () => void, ms: number): number;
  clearTimer(id: number): void;
  /** True while the window is hidden or minimised (nothing drawn is seen). */
  hidden(): boolean;
  /** Calls back when the window is shown or hidden; returns the unsubscribe. */
  watchVisibility(onChange: () => void): () => void;
}

/** A wait up to this long is drawn in the next frame; a longer one sleeps on a timer first. */
export const FRAME_MS = 16;

/**
 * The document's own frames, timers and visibility. `requestAnimationFrame` is looked up at every call, so a
 * script that wraps it (a benchmark counting frames per second) sees every frame of every loop.
 */
export function documentFrameHost(): FrameHost {
  return {
    requestFrame: (cb) => requestAnimationFrame(() => cb()),
    cancelFrame: (id) => cancelAnimationFrame(id),
    setTimer: (cb, ms) => window.setTimeout(cb, ms),
    clearTimer: (id) => window.clearTimeout(id),
    hidden: () => typeof document !== 'undefined' && document.visibilityState === 'hidden',
    watchVisibility(onChange) {
      if (typeof document === 'undefined') return () => undefined;
      document.addEventListener('visibilitychange', onChange);
      return () => document.removeEventListener('visibilitychange', onChange);
    },
  };
}

export interface FrameSchedule {
  /** Draws in the next frame, whatever was planned (the clock or the layout changed). */
  wake(): void;
  /** Cancels the pending frame or timer; nothing is drawn afterwards. */
  stop(): void;
}

/**
 * Runs `draw` in animation frames only when something visibly changes: `draw` returns the milliseconds
 * until its next visible change, or null when nothing changes until it is woken. Waits longer than a frame
 * sleep on a timer; a hidden window gets nothing until it is shown again.
 */
export function scheduleFrames(draw: () => number | null, host: FrameHost = documentFrameHost()): FrameSchedule {
  let frame: number | null = null;
  let timer: number | null = null;
  let stopped = false;

  const clear = () => {
    if (frame !== null) host.cancelFrame(frame);
    if (timer !== null) host.clearTimer(timer);
    frame = null;
    timer = null;
  };

  const onFrame = () => {
    frame = null;
    if (stopped || host.hidden()) return;
    plan(draw());
  };

  const plan = (wait: number | null) => {
    if (wait === null || !Number.isFinite(wait)) return;
    if (wait <= FRAME_MS) {
      frame = host.requestFrame(onFrame);
      return;
    }
    // A frame asked for when the change is due is the first frame after it: the one a running loop would draw.
    timer = host.setTimer(() => {
      timer = null;
      if (!stopped && !host.hidden()) frame = host.requestFrame(onFrame);
    }, Math.ceil(wait - 0.001));
  };

  const wake = () => {
    if (stopped) return;
    clear();
    if (!host.hidden()) frame = host.requestFrame(onFrame);
  };

  const unwatch = host.watchVisibility(wake);

  return {
    wake,
    stop() {
      stopped = true;
      clear();
      unwatch();
    },
  };
}
