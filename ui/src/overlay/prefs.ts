import { createStore, type StoreApi } from 'zustand/vanilla';
import { persist } from 'zustand/middleware';
import { useStore } from 'zustand';
import { browserLocalStorage, safeJsonStorage, type StringStorage } from '../settings';
import type { FillStyle } from '../fill';

/** The overlay's own presentation choices. */
export interface OverlayPrefsRecord {
  /** Background opacity, percent. */
  alpha: number;
  /** Text size of the current line, logical pixels. */
  fontSize: number;
  base: 'black' | 'theme';
  outline: boolean;
  showTr: boolean;
  showNext: boolean;
  /** Two-line mode: the current and the next line as two rows that fill in turn. */
  twoLine: boolean;
  /** How the current line fills: smoothly, or a word at a time (the fewest frames). */
  fill: FillStyle;
}

export const OVERLAY_PREFS_KEY = 'cantora.overlay';
export const OVERLAY_PREFS_VERSION = 1;

export const DEFAULT_OVERLAY_PREFS: OverlayPrefsRecord = {
  alpha: 55,
  fontSize: 30,
  base: 'black',
  outline: true,
  showTr: true,
  showNext: true,
  twoLine: false,
  fill: 'smooth',
};

export const ALPHA_STEP = 15;
export const FONT_STEP = 2;
export const FONT_MIN = 18;
export const FONT_MAX = 64;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The toolbar's changes to the record, each within its limits. */
export const prefSteps = {
  smaller: (p: OverlayPrefsRecord) => ({ fontSize: clamp(p.fontSize - FONT_STEP, FONT_MIN, FONT_MAX) }),
  bigger: (p: OverlayPrefsRecord) => ({ fontSize: clamp(p.fontSize + FONT_STEP, FONT_MIN, FONT_MAX) }),
  fainter: (p: OverlayPrefsRecord) => ({ alpha: clamp(p.alpha - ALPHA_STEP, 0, 100) }),
  darker: (p: OverlayPrefsRecord) => ({ alpha: clamp(p.alpha + ALPHA_STEP, 0, 100) }),
  backing: (p: OverlayPrefsRecord) => ({ base: p.base === 'black' ? ('theme' as const) : ('black' as const) }),
  translation: (p: OverlayPrefsRecord) => ({ showTr: !p.showTr }),
  twoLine: (p: OverlayPrefsRecord) => ({ twoLine: !p.twoLine }),
  byWord: (p: OverlayPrefsRecord) => ({ fill: p.fill === 'word' ? ('smooth' as const) : ('word' as const) }),
} satisfies Record<string, (p: OverlayPrefsRecord) => Partial<OverlayPrefsRecord>>;

export type PrefStep = keyof typeof prefSteps;

/** The stored fields that hold valid values; anything else falls back to its default. */
export function validPrefs(stored: unknown): Partial<OverlayPrefsRecord> {
  if (!stored || typeof stored !== 'object') return {};
  const s = stored as Record<string, unknown>;
  const out: Partial<OverlayPrefsRecord> = {};
  if (typeof s.alpha === 'number' && Number.isFinite(s.alpha)) out.alpha = clamp(s.alpha, 0, 100);
  if (typeof s.fontSize === 'number' && Number.isFinite(s.fontSize)) out.fontSize = clamp(s.fontSize, FONT_MIN, FONT_MAX);
  if (s.base === 'black' || s.base === 'theme') out.base = s.base;
  if (s.fill === 'smooth' || s.fill === 'word') out.fill = s.fill;
  for (const flag of ['outline', 'showTr', 'showNext', 'twoLine'] as const) {
    if (typeof s[flag] === 'boolean') out[flag] = s[flag];
  }
  return out;
}

function pickPrefs(state: OverlayPrefsRecord): OverlayPrefsRecord {
  const { alpha, fontSize, base, outline, showTr, showNext, twoLine, fill } = state;
  return { alpha, fontSize, base, outline, showTr, showNext, twoLine, fill };
}

export interface OverlayPrefsState extends OverlayPrefsRecord {
  /** Merges the given fields into the record and persists it. */
  set(partial: Partial<OverlayPrefsRecord>): void;
  /** Applies one toolbar step. */
  step(name: PrefStep): void;
}

export type OverlayPrefsStore = StoreApi<OverlayPrefsState>;

/** An overlay prefs store over the given storage, hydrated at once (persisted like the settings record). */
export function createOverlayPrefs(storage: () => StringStorage | null | undefined = browserLocalStorage): OverlayPrefsStore {
  return createStore<OverlayPrefsState>()(
    persist(
      (set, get) => ({
        ...DEFAULT_OVERLAY_PREFS,
        set: (partial) => set(validPrefs({ ...pickPrefs(get()), ...partial })),
        step: (name) => set(prefSteps[name](get())),
      }),
      {
        name: OVERLAY_PREFS_KEY,
        version: OVERLAY_PREFS_VERSION,
        storage: safeJsonStorage<OverlayPrefsRecord>(storage),
        partialize: (state) => pickPrefs(state),
        merge: (stored, current) => ({ ...current, ...DEFAULT_OVERLAY_PREFS, ...validPrefs(stored) }),
      },
    ),
  );
}

/** The overlay window's prefs; only the overlay role reads or writes them. */
export const OverlayPrefs: OverlayPrefsStore = createOverlayPrefs();

export function useOverlayPrefs<T>(selector: (state: OverlayPrefsState) => T): T {
  return useStore(OverlayPrefs, selector);
}
