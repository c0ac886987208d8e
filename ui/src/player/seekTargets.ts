/** Seek position for a click on the progress bar at a fraction of its width; null when the length is unknown. */
export function progressSeekTarget(fraction: number, duration: number): number | null {
  if (!(duration > 0) || !Number.isFinite(fraction)) return null;
  return Math.min(1, Math.max(0, fraction)) * duration;
}

/** Seek position for an arrow key: a step from the current position, kept half a second short of the end. */
export function arrowSeekTarget(position: number, step: number, duration: number): number {
  return Math.max(0, Math.min(position + step, duration - 0.5));
}
