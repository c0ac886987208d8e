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

interface Waiting {
  resolve(prepared: PreparedLyrics): void;
  reject(reason: Error): void;
}

let worker: Worker | null | undefined;
let nextJob = 0;
const waiting = new Map<number, Waiting>();

function startWorker(): Worker | null {
  if (typeof Worker === 'undefined') return null;
  try {
    const started = new Worker(new URL('./lyricsWorker.ts', import.meta.url), { type: 'module' });
    started.onmessage = (event: MessageEvent<Answer>) => {
      waiting.get(event.data.id)?.resolve(event.data.prepared);
      waiting.delete(event.data.id);
    };
    // A worker that cannot run (a failed load, a page that forbids it) leaves the work to this thread.
    started.onerror = (event) => {
      event.preventDefault();
      started.terminate();
      worker = null;
      const stranded = [...waiting.values()];
      waiting.clear();
      stranded.forEach((job) => job.reject(new Error('the lyrics worker stopped')));
    };
    return started;
  } catch {
    return null;
  }
}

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
  const running = worker;
  if (running) {
    const id = nextJob++;
    try {
      return await new Promise<PreparedLyrics>((resolve, reject) => {
        waiting.set(id, { resolve, reject });
        running.postMessage({ id, input });
      });
    } catch {
      // Prepared here instead, below.
    }
  }
  await afterAFrame();
  return prepareLyrics(input);
}

/** Short texts at once, long ones in the worker. */
export const prepareSoonOrLater: PrepareLyrics = (input) =>
  (input.kind === 'synced' ? input.lrc : input.text).length > INLINE_PREPARE_CHARS
    ? prepareOffThread(input)
    : prepareLyrics(input);
