/** Local-storage key of the overlay's saved outer position, physical pixels. */
export const POSITION_KEY = 'cantora.overlay.pos';

export interface Point {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface MonitorRect {
  position: Point;
  size: Size;
}

/** The saved position in stored text; null when it is missing or not an object with numbers. */
export function parsePosition(text: string | null): Point | null {
  if (text === null) return null;
  try {
    const value = JSON.parse(text) as Partial<Point> | null;
    if (!value || typeof value !== 'object') return null;
    if (typeof value.x !== 'number' || typeof value.y !== 'number') return null;
    if (!Number.isFinite(value.x) || !Number.isFinite(value.y)) return null;
    return { x: value.x, y: value.y };
  } catch {
    return null;
  }
}

/** True when the window's centre (integer halves) lies on one of the monitors, all in physical pixels. */
export function centreOnSomeMonitor(position: Point, size: Size, monitors: readonly MonitorRect[]): boolean {
  const cx = position.x + Math.trunc(size.width / 2);
  const cy = position.y + Math.trunc(size.height / 2);
  return monitors.some(
    (m) => m.position.x <= cx && cx < m.position.x + m.size.width && m.position.y <= cy && cy < m.position.y + m.size.height,
  );
}

/**
 * The height to give the window for a measured content height, or null to leave it: rounded up to whole
 * pixels, never 0, and only when it differs from the last applied height by more than 1 pixel.
 */
export function nextWindowHeight(lastApplied: number, measured: number): number | null {
  const height = Math.ceil(measured - 1e-6);
  if (height <= 0) return null;
  return Math.abs(height - lastApplied) > 1 ? height : null;
}
