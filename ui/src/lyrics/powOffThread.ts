import { PowCancelled, solveChallenge, type PowChallenge } from './proofOfWork';

type WorkerAnswer = { tries: number } | { nonce: string } | { error: string };

/**
 * Solves a challenge in a worker of its own, ended by the signal; where no worker can start (tests) on this
 * thread, batch by batch, which still lets the window draw between batches.
 */
export function solveOffThread(challenge: PowChallenge, onProgress: (tries: number) => void, signal: AbortSignal): Promise<string> {
  if (signal.aborted) return Promise.reject(new PowCancelled());
  let worker: Worker | null = null;
  if (typeof Worker !== 'undefined') {
    try {
      worker = new Worker(new URL('./powWorker.ts', import.meta.url), { type: 'module' });
    } catch {
      worker = null;
    }
  }
  if (!worker) return solveChallenge(challenge, { onProgress, signal });
  const running = worker;
  return new Promise<string>((resolve, reject) => {
    const stop = () => {
      running.terminate();
      reject(new PowCancelled());
    };
    signal.addEventListener('abort', stop, { once: true });
    const settle = () => {
      signal.removeEventListener('abort', stop);
      running.terminate();
    };
    running.onmessage = (event: MessageEvent<WorkerAnswer>) => {
      const answer = event.data;
      if ('tries' in answer) return onProgress(answer.tries);
      settle();
      if ('nonce' in answer) resolve(answer.nonce);
      else reject(new Error(answer.error));
    };
    running.onerror = (event) => {
      event.preventDefault();
      settle();
      // A worker that cannot run leaves the work to this thread.
      solveChallenge(challenge, { onProgress, signal }).then(resolve, reject);
    };
    running.postMessage(challenge);
  });
}
