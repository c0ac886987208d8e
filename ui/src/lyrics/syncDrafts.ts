import { browserStorage, type KeyValueStorage } from './storedMaps';
import type { TapDraft, TapLine, TapWord } from './tapping';

export const SYNC_DRAFTS_KEY = 'cantora.syncDrafts.v1';
/** Unfinished drafts kept at most; the oldest go first. */
export const SYNC_DRAFTS_LIMIT = 20;

/** How a timing began: the library's plain lyrics, text the user wrote, or synced lyrics being fixed. */
export type SyncStart = 'plain' | 'written' | 'fix';

/** What is kept of an unfinished timing: its lines and where the next tap goes. */
export interface StoredDraft {
  from: SyncStart;
  lines: TapLine[];
  next: number;
  /** When it was kept, ms since the epoch. */
  at: number;
}

function isWord(value: unknown): value is TapWord {
  const w = value as TapWord | null;
  return typeof w?.text === 'string' && (w.t === null || Number.isFinite(w.t));
}

function isLine(value: unknown): value is TapLine {
  const l = value as TapLine | null;
  if (typeof l?.text !== 'string' || !(l.t === null || Number.isFinite(l.t))) return false;
  if (l.words !== undefined && !(Array.isArray(l.words) && l.words.every(isWord))) return false;
  return l.wordsEnd === undefined || l.wordsEnd === null || Number.isFinite(l.wordsEnd);
}

function isStoredDraft(value: unknown): value is StoredDraft {
  const d = value as StoredDraft | null;
  return (
    (d?.from === 'plain' || d?.from === 'written' || d?.from === 'fix') &&
    Array.isArray(d.lines) &&
    d.lines.length > 0 &&
    d.lines.every(isLine) &&
    Number.isInteger(d.next) &&
    d.next >= 0 &&
    d.next <= d.lines.length &&
    typeof d.at === 'number'
  );
}

/** The unfinished timings by song key, in local storage; an unreadable entry counts as none. */
export class SyncDrafts {
  constructor(
    private readonly storage: () => KeyValueStorage | null = browserStorage,
    private readonly wallNow: () => number = Date.now,
  ) {}

  private all(): Record<string, unknown> {
    try {
      const value: unknown = JSON.parse(this.storage()?.getItem(SYNC_DRAFTS_KEY) ?? '{}');
      return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
    } catch {
      return {};
    }
  }

  private write(drafts: Record<string, unknown>): void {
    try {
      this.storage()?.setItem(SYNC_DRAFTS_KEY, JSON.stringify(drafts));
    } catch {
      // a draft not kept is lost only at the next restart
    }
  }

  get(song: string): StoredDraft | null {
    const draft = this.all()[song];
    return isStoredDraft(draft) ? draft : null;
  }

  keep(song: string, from: SyncStart, draft: TapDraft): void {
    const drafts = this.all();
    delete drafts[song];
    drafts[song] = { from, lines: draft.lines, next: draft.next, at: this.wallNow() } satisfies StoredDraft;
    const songs = Object.keys(drafts);
    for (const old of songs.slice(0, Math.max(0, songs.length - SYNC_DRAFTS_LIMIT))) delete drafts[old];
    this.write(drafts);
  }

  remove(song: string): void {
    const drafts = this.all();
    if (!(song in drafts)) return;
    delete drafts[song];
    this.write(drafts);
  }
}
