import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { currentPosition, playerStore, songKey, type NowPlayingTrack } from '../player';
import { REACTION_MS_DEFAULT, settingsStore } from '../settings';
import { lyricsStore } from './lyrics';
import { SyncDrafts, type SyncStart } from './syncDrafts';
import {
  addPause,
  allStamped,
  draftFromLrc,
  draftFromPlain,
  finishWords,
  nextWordLine,
  nudge,
  playFromTarget,
  removePause,
  select,
  stamp,
  startWords,
  undo,
  writeLrc,
  type TapDraft,
} from './tapping';

/** Writing the lines first, tapping the lines, or tapping the words of one line. */
export type SyncPhase = 'write' | 'lines' | 'words';

export interface SyncState {
  /** Song key of the timing on screen; null while the stage shows lyrics as usual. */
  song: string | null;
  phase: SyncPhase | null;
  from: SyncStart;
  draft: TapDraft | null;
  /** The text being written before the tapping starts. */
  text: string;
  /** Escape asked whether to keep the draft. */
  asking: boolean;

  /** Starts timing the current song from plain lyrics, from nothing (writing first) or from its synced lyrics. */
  begin(track: NowPlayingTrack, from: SyncStart, text: string): void;
  /** Takes up the song's kept draft again; false when there is none. */
  resume(track: NowPlayingTrack): boolean;
  hasDraft(song: string): boolean;
  setText(text: string): void;
  /** From the written text to tapping. */
  startTapping(): void;
  tap(): void;
  undo(): void;
  select(index: number): void;
  nudge(delta: number): void;
  playFrom(): void;
  addPause(): void;
  removePause(index: number): void;
  /** Times the words, from the first line on. */
  timeWords(): void;
  /** Ends this line's words and goes on with the next line's; ends word timing after the last. */
  nextWordLine(): void;
  /** Ends the pass: the timing becomes the song's lyrics at once. Answers false when it could not be kept. */
  done(track: NowPlayingTrack): boolean;
  askLeave(): void;
  stayHere(): void;
  /** Leaves the timing, keeping the draft to continue later or not. */
  leave(keep: boolean): void;
}

export interface SyncDependencies {
  drafts: SyncDrafts;
  position: () => number;
  seek: (seconds: number) => void;
  reactionMs: () => number;
  keepTiming: (track: NowPlayingTrack, lrc: string) => boolean;
}

export function defaultSyncDependencies(): SyncDependencies {
  return {
    drafts: new SyncDrafts(),
    position: () => currentPosition(),
    seek: (seconds) => playerStore.getState().seek(seconds),
    reactionMs: () => settingsStore.getState().reactionMs ?? REACTION_MS_DEFAULT,
    keepTiming: (track, lrc) => lyricsStore.getState().keepMadeTiming(track, lrc),
  };
}

const IDLE = { song: null, phase: null, draft: null, text: '', asking: false } as const;

export function createSyncStore(deps: SyncDependencies = defaultSyncDependencies()): StoreApi<SyncState> {
  return createStore<SyncState>()((set, get) => {
    /** Applies a change to the draft and keeps it, so a restart loses nothing. */
    const change = (next: (draft: TapDraft) => TapDraft) => {
      const { draft, song, from } = get();
      if (!draft || song === null) return;
      const changed = next(draft);
      if (changed === draft) return;
      set({ draft: changed });
      deps.drafts.keep(song, from, changed);
    };

    return {
      ...IDLE,
      from: 'plain',

      begin(track, from, text) {
        const song = songKey(track);
        if (from === 'written') return set({ ...IDLE, song, from, phase: 'write', text });
        const draft = from === 'fix' ? draftFromLrc(text, deps.position()) : draftFromPlain(text);
        if (draft.lines.length === 0) return;
        set({ ...IDLE, song, from, phase: 'lines', draft });
        deps.drafts.keep(song, from, draft);
      },
      resume(track) {
        const song = songKey(track);
        const kept = deps.drafts.get(song);
        if (!kept) return false;
        // The taps before the restart can be taken back too, one line after another.
        const stamps = kept.lines.slice(0, kept.next).flatMap((line, i) => (line.t === null ? [] : [{ line: i, word: null, was: null }]));
        const draft: TapDraft = { lines: kept.lines, next: kept.next, selected: null, wordLine: null, nextWord: 0, stamps };
        set({ ...IDLE, song, from: kept.from, phase: 'lines', draft });
        return true;
      },
      hasDraft: (song) => deps.drafts.get(song) !== null,
      setText: (text) => set({ text }),
      startTapping() {
        const { song, text, from } = get();
        const draft = draftFromPlain(text);
        if (song === null || draft.lines.length === 0) return;
        set({ phase: 'lines', draft });
        deps.drafts.keep(song, from, draft);
      },
      tap: () => change((draft) => stamp(draft, deps.position(), deps.reactionMs())),
      undo() {
        const back = get().draft && undo(get().draft!);
        if (!back) return;
        change(() => back.draft);
        deps.seek(back.replayFrom);
      },
      select: (index) => change((draft) => select(draft, index)),
      nudge: (delta) => change((draft) => nudge(draft, delta)),
      playFrom() {
        const draft = get().draft;
        const target = draft && playFromTarget(draft);
        if (target !== null && target !== undefined) deps.seek(target);
      },
      addPause: () => change(addPause),
      removePause: (index) => change((draft) => removePause(draft, index)),
      timeWords() {
        const draft = get().draft;
        if (!draft || !allStamped(draft)) return;
        const first = nextWordLine(draft, -1);
        if (first === null) return;
        change((d) => startWords(d, first));
        set({ phase: 'words' });
        get().playFrom();
      },
      nextWordLine() {
        const draft = get().draft;
        if (!draft || draft.wordLine === null) return;
        const after = nextWordLine(draft, draft.wordLine);
        change(finishWords);
        if (after === null) return set({ phase: 'lines' });
        change((d) => startWords(d, after));
        get().playFrom();
      },
      done(track) {
        const { draft, song } = get();
        if (!draft || song === null || song !== songKey(track)) return false;
        const finished = finishWords(draft);
        const lrc = writeLrc(finished, { title: track.title, artist: track.artist, album: track.album, duration: track.duration });
        const kept = deps.keepTiming(track, lrc);
        deps.drafts.remove(song);
        set({ ...IDLE });
        return kept;
      },
      askLeave: () => set({ asking: true }),
      stayHere: () => set({ asking: false }),
      leave(keep) {
        const { song, draft, from } = get();
        if (song !== null) {
          if (keep && draft) deps.drafts.keep(song, from, draft);
          else deps.drafts.remove(song);
        }
        set({ ...IDLE });
      },
    };
  });
}

/** The main window's timing. */
export const syncStore = createSyncStore();

export function useSync<T>(selector: (state: SyncState) => T): T {
  return useStore(syncStore, selector);
}

/** A timing belongs to its song: when another song plays, the draft is kept and the stage comes back. */
export function followSongTiming(): () => void {
  return playerStore.subscribe(({ track }) => {
    const { song, leave } = syncStore.getState();
    if (song !== null && (track === null || songKey(track) !== song)) leave(true);
  });
}
