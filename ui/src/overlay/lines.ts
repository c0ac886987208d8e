import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { isSongLanguage, type ShownLyrics, type SongLanguage, type TimedLine } from '../lyrics';

/** The lines the overlay window shows, as the main window last sent them. */
export interface OverlayLines {
  song: string | null;
  lines: TimedLine[] | null;
  lang: SongLanguage;
  offset: number;
}

export const INITIAL_OVERLAY_LINES: OverlayLines = { song: null, lines: null, lang: 'ja', offset: 0 };

/** Filled only by the main window's lines event; starts empty in every run. */
export const OverlayLinesStore = createStore<OverlayLines>(() => ({ ...INITIAL_OVERLAY_LINES }));

export function useOverlayLines<T>(selector: (state: OverlayLines) => T): T {
  return useStore(OverlayLinesStore, selector);
}

function isTimedLine(value: unknown): value is TimedLine {
  const line = value as TimedLine | null;
  return (
    !!line &&
    typeof line.start === 'number' &&
    typeof line.end === 'number' &&
    typeof line.text === 'string' &&
    Array.isArray(line.segs) &&
    line.segs.every((s) => !!s && typeof s.text === 'string' && typeof s.a === 'number' && typeof s.b === 'number')
  );
}

/** The payload of a lines event checked field by field; null when it is not one. */
export function parseLinesPayload(value: unknown): OverlayLines | null {
  const v = value as Partial<ShownLyrics> | null;
  if (!v || typeof v !== 'object') return null;
  if (v.song !== null && typeof v.song !== 'string') return null;
  if (v.lines !== null && !(Array.isArray(v.lines) && v.lines.every(isTimedLine))) return null;
  if (typeof v.offset !== 'number' || !Number.isFinite(v.offset)) return null;
  const lang = typeof v.lang === 'string' && isSongLanguage(v.lang) ? v.lang : INITIAL_OVERLAY_LINES.lang;
  return { song: v.song ?? null, lines: v.lines ?? null, lang, offset: v.offset };
}
