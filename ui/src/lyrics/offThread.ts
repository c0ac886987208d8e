import { prepareLyrics, type LyricsText, type PreparedLyrics } from './prepare';

/**
 * Texts up to this many characters are prepared at once on the window's thread (a few milliseconds): the
 * lyrics of real songs fit, so they show within the call that loads them. Longer ones go to the worker.
 */
export const INLINE_PREPARE_CHARS = 16_000;

/** Prepares a text now when that is cheap, else answers later. */
export type PrepareLyrics = (input: LyricsText) => PreparedLyrics | Promise<PreparedLyrics>;

interface Answer {
  id: number;
  prepared: PreparedLyrics;
}

let worker: Worker | null | undefined;
let nextJob = 0;
const waiting = new Map<number, (prepared: PreparedLyrics) => void>();

function startWorker(): Worker | null {
  if (typeof Worker === 'undefined') return null;
  try {
    const started = new Worker(new URL('./lyricsWorker.ts', import.meta.url), { type: 'module' });
    started.onmessage = (event: MessageEvent<Answer>) => {
      const done = waiting.get(event.data.id);
      waiting.delete(event.data.id);
      done?.(event.data.prepared);
    };
    // A worker that cannot run (a page without them, a failed load) leaves the work to this thread.
    started.onerror = (event) => {
      event.preventDefault();
      started.terminate();
      worker = null;
      const stranded = [...waiting.values()];
      waiting.clear();
      stranded.forEach((resume) => resume(PREPARE_AGAIN));
    };
    return started;
  } catch {
    return null;
  }
}

// Handed to the jobs a failed worker leaves behind, so each prepares its text itself.
const PREPARE_AGAIN = Object.freeze({ timed: null, plain: null, detected: 'en', cut: false }) as PreparedLyrics;

/** Gives the window one turn to draw before work that holds it. */
function afterAFrame(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/**
 * Prepares a long text in the lyrics worker; without one (tests, a page that cannot start workers) on this
 * thread after a turn, which is as good as it gets there.
 */
export async function prepareOffThread(input: LyricsText): Promise<PreparedLyrics> {
  if (worker === undefined) worker = startWorker();
  if (worker) {
    const id = nextJob++;
    const running = worker;
    const prepared = await new Promise<PreparedLyrics>((resolve) => {
      waiting.set(id, resolve);
      running.postMessage({ id, input });
    });
    if (prepared !== PREPARE_AGAIN) return prepared;
  }
  await afterAFrame();
  return prepareLyrics(input);
}

/** Short texts at once, long ones in the worker. */
export const prepareSoonOrLater: PrepareLyrics = (input) =>
  (input.kind === 'synced' ? input.lrc : input.text).length > INLINE_PREPARE_CHARS
    ? prepareOffThread(input)
    : prepareLyrics(input);
