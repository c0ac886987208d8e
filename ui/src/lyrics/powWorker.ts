/// <reference lib="webworker" />
// Solves a publish challenge away from the window's thread, so neither window waits on the hashing.
import { solveChallenge, type PowChallenge } from './proofOfWork';

self.onmessage = (event: MessageEvent<PowChallenge>) => {
  solveChallenge(event.data, { onProgress: (tries) => self.postMessage({ tries }) }).then(
    (nonce) => self.postMessage({ nonce }),
    (err: unknown) => self.postMessage({ error: err instanceof Error ? err.message : String(err) }),
  );
};
