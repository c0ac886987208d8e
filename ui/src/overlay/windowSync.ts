import { callHost, listenEvent, type HostCall, type Unlisten } from '../bridge';
import { sharedFacts } from '../config';
import { centreOnSomeMonitor, nextWindowHeight, parsePosition, POSITION_KEY, type Point } from './placement';

/** The host calls the overlay window's position and size handling needs (tests pass their own). */
export interface OverlayWindow {
  call: HostCall;
  onMoved(handler: (position: Point) => void): Promise<Unlisten>;
  storage(): Pick<Storage, 'getItem' | 'setItem'> | null;
  innerWidth(): number;
}

export const hostOverlayWindow: OverlayWindow = {
  call: callHost,
  onMoved: (handler) => listenEvent<Point>(sharedFacts.ipc.events.moved.name, (event) => handler(event.payload)),
  storage: () => (typeof window === 'undefined' ? null : window.localStorage),
  innerWidth: () => (typeof window === 'undefined' ? 0 : window.innerWidth),
};

function safeStorage(win: OverlayWindow) {
  try {
    return win.storage();
  } catch {
    return null;
  }
}

/**
 * Moves the window to its saved physical position, unless that would leave it off every monitor (then
 * the host's reset placement stays). Every failure leaves the window where it is.
 */
export async function restorePosition(win: OverlayWindow): Promise<void> {
  let saved: Point | null = null;
  try {
    saved = parsePosition(safeStorage(win)?.getItem(POSITION_KEY) ?? null);
  } catch {
    saved = null;
  }
  if (!saved) return;
  try {
    const [size, monitors] = await Promise.all([
      win.call('window.outer_size'),
      win.call('window.monitors'),
    ]);
    if (Array.isArray(monitors) && monitors.length > 0 && !centreOnSomeMonitor(saved, size, monitors)) return;
  } catch {
    // Without the size or the monitors the check is skipped, as the host does when it shows the window.
  }
  await win.call('window.set_position', { x: saved.x, y: saved.y, unit: 'physical' }).catch(() => undefined);
}

/** Writes every new physical position of the window; returns the stop. */
export function savePositionOnMove(win: OverlayWindow): () => void {
  let active = true;
  let unlisten: Unlisten | null = null;
  win
    .onMoved((p) => {
      if (!active || typeof p?.x !== 'number' || typeof p?.y !== 'number') return;
      try {
        safeStorage(win)?.setItem(POSITION_KEY, JSON.stringify({ x: p.x, y: p.y }));
      } catch {
        // Storage full or unavailable: the next start uses the reset placement.
      }
    })
    .then(
      (stop) => (active ? (unlisten = stop) : stop()),
      () => undefined,
    );
  return () => {
    active = false;
    unlisten?.();
    unlisten = null;
  };
}

/**
 * Keeps the window's inner height on the measured content height (changes above 1 px only). `windowResized`
 * takes the height the window really has now (the host may size it itself, or a size request may not have
 * been possible while the window had no width yet).
 */
export function createHeightFollower(win: OverlayWindow): { follow(measured: number): void; windowResized(height: number): void } {
  let lastApplied = 0;
  let lastMeasured = 0;
  const follow = (measured: number) => {
    lastMeasured = measured;
    const height = nextWindowHeight(lastApplied, measured);
    if (height === null) return;
    const width = win.innerWidth();
    if (!(width >= 1)) return;
    lastApplied = height;
    void win.call('window.set_size', { width, height }).catch(() => undefined);
  };
  return {
    follow,
    windowResized(height) {
      if (!(height > 0)) return;
      lastApplied = Math.round(height);
      follow(lastMeasured);
    },
  };
}
