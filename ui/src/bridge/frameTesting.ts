import type { FrameHost } from './frameScheduler';

/** A frame host driven by hand: frames and timers wait until a test runs them. */
export interface ManualFrames extends FrameHost {
  /** Pending frame callbacks and timers. */
  readonly frames: Map<number, () => void>;
  readonly timers: Map<number, { cb: () => void; ms: number }>;
  /** Every frame ever requested. */
  requested: number;
  setHidden(hidden: boolean): void;
  /** Runs the pending frames (not the ones they request). */
  runFrames(): void;
  /** Runs the pending timers, then the frames they requested. */
  runTimers(): void;
}

export function manualFrames(): ManualFrames {
  let id = 0;
  let hidden = false;
  const watchers = new Set<() => void>();
  const host: ManualFrames = {
    frames: new Map(),
    timers: new Map(),
    requested: 0,
    requestFrame(cb) {
      host.requested += 1;
      host.frames.set(++id, cb);
      return id;
    },
    cancelFrame: (frame) => void host.frames.delete(frame),
    setTimer(cb, ms) {
      host.timers.set(++id, { cb, ms });
      return id;
    },
    clearTimer: (timer) => void host.timers.delete(timer),
    hidden: () => hidden,
    watchVisibility(onChange) {
      watchers.add(onChange);
      return () => watchers.delete(onChange);
    },
    setHidden(value) {
      hidden = value;
      for (const watcher of [...watchers]) watcher();
    },
    runFrames() {
      const due = [...host.frames.entries()];
      for (const [frame, cb] of due) {
        host.frames.delete(frame);
        cb();
      }
    },
    runTimers() {
      const due = [...host.timers.entries()];
      for (const [timer, { cb }] of due) {
        host.timers.delete(timer);
        cb();
      }
      host.runFrames();
    },
  };
  return host;
}
