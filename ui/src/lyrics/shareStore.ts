import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import type { NowPlayingTrack } from '../player';
import { parseLrc } from './lrc';
import { publishLyrics, PublishError, type PublishDependencies, type PublishFailure, type PublishRecord } from './publish';

export type ShareStatus = 'closed' | 'consent' | 'working' | 'done' | 'failed';

export interface ShareState {
  status: ShareStatus;
  /** What is sent, shown in the consent dialog. */
  record: PublishRecord | null;
  /** While working: 'challenge', 'solving' or 'sending'. */
  step: 'challenge' | 'solving' | 'sending';
  /** Share of the expected proof-of-work tries done, 0 to 1 (an estimate). */
  progress: number;
  failure: { reason: PublishFailure; message: string } | null;

  /** Opens the consent dialog for the song's timing. */
  open(track: NowPlayingTrack, lrc: string): void;
  share(): void;
  /** Stops the work and goes back to the consent dialog, everything kept. */
  cancel(): void;
  close(): void;
}

/** The timed lines alone: the library keeps the song's facts in their own fields. */
export function syncedForLibrary(lrc: string): string {
  return lrc
    .split(/\r?\n/)
    .filter((line) => /^\s*\[\d{1,3}:\d{1,2}(?:[.:]\d{1,3})?\]/.test(line))
    .join('\n');
}

export function recordFor(track: NowPlayingTrack, lrc: string): PublishRecord {
  return {
    trackName: track.title,
    artistName: track.artist,
    albumName: track.album,
    duration: track.duration,
    plainLyrics: parseLrc(lrc)
      .lines.map((line) => line.text)
      .filter((text) => text !== '')
      .join('\n'),
    syncedLyrics: syncedForLibrary(lrc),
  };
}

export function createShareStore(deps?: () => PublishDependencies): StoreApi<ShareState> {
  return createStore<ShareState>()((set, get) => {
    let running: AbortController | null = null;
    return {
      status: 'closed',
      record: null,
      step: 'challenge',
      progress: 0,
      failure: null,

      open(track, lrc) {
        running?.abort();
        set({ status: 'consent', record: recordFor(track, lrc), failure: null, progress: 0, step: 'challenge' });
      },
      share() {
        const { record, status } = get();
        if (!record || status === 'working') return;
        const controller = new AbortController();
        running = controller;
        set({ status: 'working', step: 'challenge', progress: 0, failure: null });
        const onPhase = (phase: Parameters<Parameters<typeof publishLyrics>[1]>[0]) => {
          if (running !== controller) return;
          if (phase.kind === 'solving') set({ step: 'solving', progress: Math.min(0.99, phase.tries / phase.expected) });
          else set({ step: phase.kind });
        };
        publishLyrics(record, onPhase, controller.signal, deps?.()).then(
          () => {
            if (running === controller) set({ status: 'done', progress: 1 });
          },
          (err: unknown) => {
            if (running !== controller) return;
            const failure =
              err instanceof PublishError ? { reason: err.reason, message: err.message } : { reason: 'status' as const, message: String(err) };
            if (failure.reason === 'cancelled') set({ status: 'consent' });
            else set({ status: 'failed', failure });
          },
        );
      },
      cancel() {
        running?.abort();
      },
      close() {
        running?.abort();
        running = null;
        set({ status: 'closed', failure: null });
      },
    };
  });
}

/** The main window's share dialog. */
export const shareStore = createShareStore();

export function useShare<T>(selector: (state: ShareState) => T): T {
  return useStore(shareStore, selector);
}
