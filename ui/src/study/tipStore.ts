import { createStore, type StoreApi } from 'zustand/vanilla';
import type { AnalysisSpan, AnalysisToken, TimedLine } from '../lyrics';

/** A token piece's box, relative to the main window's frame. */
export interface TipRect {
  left: number;
  top: number;
  bottom: number;
  width: number;
}

export interface Tip {
  line: TimedLine;
  tok: AnalysisToken;
  /** The line's spans that contain the token, in the line's order. */
  spans: AnalysisSpan[];
  rect: TipRect;
  pinned: boolean;
}

export interface TipState {
  tip: Tip | null;
  /** Replaces the current tip. */
  show(tip: Tip): void;
  /** Closes the tip unless it is pinned. */
  leave(): void;
  /** Closes any tip. */
  close(): void;
}

export type TipStore = StoreApi<TipState>;

export function createTipStore(): TipStore {
  return createStore<TipState>((set, get) => ({
    tip: null,
    show: (tip) => set({ tip }),
    leave: () => {
      if (get().tip && !get().tip!.pinned) set({ tip: null });
    },
    close: () => {
      if (get().tip) set({ tip: null });
    },
  }));
}

/** Width the tip is laid out at. */
export const TIP_WIDTH = 292;
/** Nearest the tip's top comes to the frame's top (the top bar stays visible). */
export const TIP_TOP_LIMIT = 60;
/** Nearest the tip comes to the other frame edges. */
export const TIP_EDGE = 8;
const TIP_GAP = 10;

/** Where the tip goes: above the token, else below it, kept inside the frame (the top and left limits win). */
export function placeTip(
  rect: TipRect,
  tip: { width: number; height: number },
  frame: { width: number; height: number },
): { left: number; top: number } {
  let top = rect.top - TIP_GAP - tip.height;
  if (top < TIP_TOP_LIMIT) top = rect.bottom + TIP_GAP;
  top = Math.max(Math.min(top, frame.height - tip.height - TIP_EDGE), TIP_TOP_LIMIT);
  let left = rect.left + rect.width / 2 - tip.width / 2;
  left = Math.max(Math.min(left, frame.width - tip.width - TIP_EDGE), TIP_EDGE);
  return { left, top };
}
