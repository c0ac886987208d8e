import { storageSpace } from '../bridge';
import { isLyricsResult, type LyricsResult } from './result';
import { isLyricsPick, libraryPick, type LyricsPick } from './source';

/** The few members of Web Storage the lyrics maps use. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export const LYRICS_CACHE_KEY = 'cantora.lyrics.v1';
export const IMPORTS_KEY = 'cantora.imports.v1';
/** The timings the user made by tapping along, LRC by song key. */
export const MADE_KEY = 'cantora.made.v1';
export const LYRICS_CACHE_LIMIT = 150;

export interface CacheEntry {
  r: LyricsResult;
  /** When it was stored, ms since the epoch. */
  at: number;
}

export function browserStorage(): KeyValueStorage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** Reads a JSON object record; anything unreadable counts as empty. */
function readObject(storage: () => KeyValueStorage | null, key: string): Record<string, unknown> {
  try {
    const text = storage()?.getItem(key);
    if (text == null) return {};
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/**
 * Writes a record; answers false when the write failed (full, blocked or missing storage) or cannot reach the
 * disk (the host found it full: the web view takes such writes without a word).
 */
function writeObject(storage: () => KeyValueStorage | null, key: string, value: Record<string, unknown>): boolean {
  try {
    const target = storage();
    if (!target) return false;
    target.setItem(key, JSON.stringify(value));
    storageSpace.noteWrite();
    return !storageSpace.writesLost();
  } catch {
    return false; // the store goes on with what it holds in memory
  }
}

function isEntry(value: unknown): value is CacheEntry {
  if (typeof value !== 'object' || value === null) return false;
  const e = value as Record<string, unknown>;
  return isLyricsResult(e.r) && typeof e.at === 'number';
}

/** The persistent lyrics cache: at most 150 songs, the oldest stored evicted first; reads do not refresh. */
export class LyricsCache {
  constructor(
    private readonly storage: () => KeyValueStorage | null = browserStorage,
    private readonly wallNow: () => number = Date.now,
  ) {}

  get(song: string): LyricsResult | null {
    const entry = readObject(this.storage, LYRICS_CACHE_KEY)[song];
    return isEntry(entry) ? entry.r : null;
  }

  put(song: string, result: LyricsResult): void {
    const cache = readObject(this.storage, LYRICS_CACHE_KEY);
    delete cache[song]; // a re-stored song counts as newest, also among equal time stamps
    cache[song] = { r: result, at: this.wallNow() } satisfies CacheEntry;
    const keys = Object.keys(cache);
    if (keys.length > LYRICS_CACHE_LIMIT) {
      const storedAt = (k: string) => (isEntry(cache[k]) ? (cache[k] as CacheEntry).at : -Infinity);
      const oldest = [...keys].sort((a, b) => storedAt(a) - storedAt(b)).slice(0, keys.length - LYRICS_CACHE_LIMIT);
      for (const k of oldest) delete cache[k];
    }
    writeObject(this.storage, LYRICS_CACHE_KEY, cache);
  }
}

/**
 * The imported LRC files by song key (or, under another key, the timings the user made). A copy is kept in
 * memory so an import still applies for this run when storage refuses the write.
 */
export class ImportsMap {
  private memory: Record<string, string> | null = null;

  constructor(
    private readonly storage: () => KeyValueStorage | null = browserStorage,
    private readonly key: string = IMPORTS_KEY,
  ) {}

  private all(): Record<string, string> {
    if (this.memory === null) {
      const stored = readObject(this.storage, this.key);
      this.memory = {};
      for (const [k, v] of Object.entries(stored)) if (typeof v === 'string') this.memory[k] = v;
    }
    return this.memory;
  }

  get(song: string): string | null {
    return Object.hasOwn(this.all(), song) ? this.all()[song] : null;
  }

  /** Keeps the text for the song; answers whether it was stored for later runs too. */
  set(song: string, text: string): boolean {
    this.all()[song] = text;
    return writeObject(this.storage, this.key, this.all());
  }

  remove(song: string): void {
    delete this.all()[song];
    writeObject(this.storage, this.key, this.all());
  }
}

export const PINS_KEY = 'cantora.pins.v1';

/**
 * The user's chosen lyrics by song key, as {source, id}. A plain number, as earlier versions stored a
 * library record's id, is read as that record and written back in the new form, so no choice is lost.
 * Kept in memory too, so a choice still applies for this run when storage refuses the write.
 */
export class PinsMap {
  private memory: Record<string, LyricsPick> | null = null;

  constructor(private readonly storage: () => KeyValueStorage | null = browserStorage) {}

  private all(): Record<string, LyricsPick> {
    if (this.memory === null) {
      const stored = readObject(this.storage, PINS_KEY);
      this.memory = {};
      let migrated = false;
      for (const [k, v] of Object.entries(stored)) {
        const pick = isLyricsPick(v) ? { source: v.source, id: v.id } : libraryPick(v);
        if (pick) this.memory[k] = pick;
        migrated ||= typeof v === 'number' && pick !== null;
      }
      if (migrated) writeObject(this.storage, PINS_KEY, this.memory);
    }
    return this.memory;
  }

  get(song: string): LyricsPick | null {
    return Object.hasOwn(this.all(), song) ? this.all()[song] : null;
  }

  set(song: string, pick: LyricsPick): void {
    this.all()[song] = { source: pick.source, id: pick.id };
    writeObject(this.storage, PINS_KEY, this.all());
  }

  remove(song: string): void {
    delete this.all()[song];
    writeObject(this.storage, PINS_KEY, this.all());
  }
}

/**
 * The lyrics cache's key for a chosen library record: song keys always hold two "|", these never do,
 * so the two kinds of entry cannot meet.
 */
export function chosenRecordKey(pick: LyricsPick): string {
  return `record:${pick.source}:${pick.id}`;
}
