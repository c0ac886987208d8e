/** Lines drawn on each side of the current (and the focused) line; more than a tall stage shows. */
export const WINDOW_REACH = 40;
/** The window moves in steps of this many lines, so a line change seldom redraws the list. */
export const WINDOW_STEP = 20;

/** The range [from, to) of lines the stage draws around the current line and the focused one (null: none). */
export function lineWindow(count: number, current: number, focused: number | null): { from: number; to: number } {
  const low = Math.max(0, Math.min(current, focused ?? current));
  const high = Math.max(0, current, focused ?? current);
  const from = Math.max(0, Math.floor(low / WINDOW_STEP) * WINDOW_STEP - WINDOW_REACH);
  const to = Math.min(count, (Math.floor(high / WINDOW_STEP) + 1) * WINDOW_STEP + WINDOW_REACH);
  return { from, to };
}
