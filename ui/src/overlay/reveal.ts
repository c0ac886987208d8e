/** How long the toolbar stays after the last pointer movement, and after the pointer leaves the window. */
export const REVEAL_MS = 2500;
export const LEAVE_MS = 600;

export interface RevealTimers {
  set(cb: () => void, ms: number): number;
  clear(id: number): void;
}

const windowTimers: RevealTimers = {
  set: (cb, ms) => window.setTimeout(cb, ms),
  clear: (id) => window.clearTimeout(id),
};

export interface ToolbarReveal {
  /** Pointer moved over the view. */
  move(): void;
  /** Pointer left the view. */
  leave(): void;
  /** Pointer entered or left the toolbar. */
  hold(held: boolean): void;
  /** The lock changed: locking hides at once; while locked nothing shows. */
  setLocked(locked: boolean): void;
  revealed(): boolean;
  /** Cancels the timer (the view goes away). */
  dispose(): void;
}

/** The toolbar's reveal state: revealed, a hide timer and a held flag; `onChange` gets each new revealed state. */
export function createToolbarReveal(onChange: (revealed: boolean) => void, timers: RevealTimers = windowTimers): ToolbarReveal {
  let revealed = false;
  let held = false;
  let locked = false;
  let timer: number | null = null;

  const show = (next: boolean) => {
    if (revealed === next) return;
    revealed = next;
    onChange(next);
  };
  const cancel = () => {
    if (timer !== null) timers.clear(timer);
    timer = null;
  };
  const restart = (ms: number) => {
    cancel();
    timer = timers.set(() => {
      timer = null;
      if (!held) show(false);
    }, ms);
  };

  return {
    move() {
      if (locked) return;
      show(true);
      restart(REVEAL_MS);
    },
    leave() {
      restart(LEAVE_MS);
    },
    hold(next) {
      held = next;
      if (next) cancel();
      else restart(REVEAL_MS);
    },
    setLocked(next) {
      locked = next;
      if (next) {
        cancel();
        held = false;
        show(false);
      }
    },
    revealed: () => revealed,
    dispose: cancel,
  };
}
