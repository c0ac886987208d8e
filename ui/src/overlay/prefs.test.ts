import { describe, expect, it } from 'vitest';
import { createOverlayPrefs, DEFAULT_OVERLAY_PREFS, OVERLAY_PREFS_KEY, type PrefStep } from '.';

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return {
    data,
    storage: () => ({ getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v) }),
  };
}

describe('the overlay prefs', () => {
  it.each<[string, Partial<typeof DEFAULT_OVERLAY_PREFS>, PrefStep[], Partial<typeof DEFAULT_OVERLAY_PREFS>]>([
    ['A− at 18 stays 18', { fontSize: 18 }, ['smaller'], { fontSize: 18 }],
    ['A+ at 64 stays 64', { fontSize: 64 }, ['bigger'], { fontSize: 64 }],
    ['four A+ from 30 give 38', { fontSize: 30 }, ['bigger', 'bigger', 'bigger', 'bigger'], { fontSize: 38 }],
    ['darker three times from 55 gives 100', { alpha: 55 }, ['darker', 'darker', 'darker'], { alpha: 100 }],
    ['darker at 100 stays 100', { alpha: 100 }, ['darker'], { alpha: 100 }],
    ['fainter from 10 gives 0', { alpha: 10 }, ['fainter'], { alpha: 0 }],
    ['backing flips and flips back', {}, ['backing'], { base: 'theme' }],
    ['backing twice is black again', {}, ['backing', 'backing'], { base: 'black' }],
    ['translation toggles', {}, ['translation'], { showTr: false }],
    ['two lines toggles', {}, ['twoLine'], { twoLine: true }],
    ['by word turns the word-step fill on', {}, ['byWord'], { fill: 'word' }],
    ['by word twice fills smoothly again', {}, ['byWord', 'byWord'], { fill: 'smooth' }],
  ])('%s', (_name, start, steps, expected) => {
    const store = createOverlayPrefs(memoryStorage().storage);
    store.getState().set(start);
    for (const step of steps) store.getState().step(step);
    expect(store.getState()).toMatchObject(expected);
  });

  it('darker from 55 passes 70 and 85', () => {
    const store = createOverlayPrefs(memoryStorage().storage);
    const seen = [1, 2, 3].map(() => (store.getState().step('darker'), store.getState().alpha));
    expect(seen).toEqual([70, 85, 100]);
  });

  it('persists under its own key in the settings record format and is found again by a new store', () => {
    const { data, storage } = memoryStorage();
    createOverlayPrefs(storage).getState().step('bigger');
    const stored = JSON.parse(data.get(OVERLAY_PREFS_KEY)!);
    expect(stored).toEqual({ state: { ...DEFAULT_OVERLAY_PREFS, fontSize: 32 }, version: 1 });
    expect(data.has('cantora.settings')).toBe(false);
    expect(createOverlayPrefs(storage).getState().fontSize).toBe(32);
  });

  it('starts from the defaults when the stored record is unreadable, and keeps only valid fields', () => {
    const broken = createOverlayPrefs(memoryStorage({ [OVERLAY_PREFS_KEY]: '{not json' }).storage);
    expect(broken.getState()).toMatchObject(DEFAULT_OVERLAY_PREFS);
    const mixed = createOverlayPrefs(
      memoryStorage({ [OVERLAY_PREFS_KEY]: JSON.stringify({ state: { alpha: 'x', fontSize: 200, base: 'red', showTr: false, fill: 'fast' }, version: 1 }) }).storage,
    );
    expect(mixed.getState()).toMatchObject({ alpha: 55, fontSize: 64, base: 'black', showTr: false, fill: 'smooth' });
    const byWord = createOverlayPrefs(memoryStorage({ [OVERLAY_PREFS_KEY]: JSON.stringify({ state: { fill: 'word' }, version: 1 }) }).storage);
    expect(byWord.getState().fill).toBe('word');
  });

  it('keeps working in memory when storage throws', () => {
    const store = createOverlayPrefs(() => ({
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('full');
      },
    }));
    store.getState().step('smaller');
    expect(store.getState().fontSize).toBe(28);
  });
});
