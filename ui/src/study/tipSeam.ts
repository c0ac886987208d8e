import { createSlot } from '../bridge';

/**
 * Where the stage meets word tips. Until the tip store is plugged in, tips never open,
 * so `leave`/`close` do nothing and no tip is ever pinned.
 */
export interface TipSeam {
  /** The current line changed: an unpinned tip closes. */
  leave(): void;
  /** The line list went away: any tip closes. */
  close(): void;
  /** True while a tip is pinned (a click on a line then only closes it). */
  isPinned(): boolean;
  /** Pointer entered or left a token piece, or clicked it. */
  pointAt(piece: HTMLElement | null): void;
  togglePin(piece: HTMLElement): void;
}

/** Plugs the tip store into the stage (null restores the inert seam). */
export const tipSlot = createSlot<TipSeam>({
  leave: () => undefined,
  close: () => undefined,
  isPinned: () => false,
  pointAt: () => undefined,
  togglePin: () => undefined,
});
