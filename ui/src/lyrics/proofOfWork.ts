/**
 * LRCLIB's publishing proof of work: find a nonce (a decimal text) such that SHA-256 of prefix + nonce,
 * read as bytes, is not above the target. Pure apart from WebCrypto; runs in the publish worker.
 */

export interface PowChallenge {
  /** Hex text handed out by the library. */
  prefix: string;
  /** 64 hex digits. */
  target: string;
}

/** Hashes computed at once: WebCrypto answers each digest later, so a batch keeps it busy. */
const BATCH = 256;

/** The target's bytes; null when it is not hex of 32 bytes. */
export function targetBytes(hex: string): Uint8Array | null {
  if (!/^[0-9a-fA-F]{64}$/.test(hex)) return null;
  const bytes = new Uint8Array(32);
  for (let i = 0; i < 32; i++) bytes[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return bytes;
}

/** Whether a hash is not above the target, compared byte by byte from the first. */
export function meetsTarget(hash: Uint8Array, target: Uint8Array): boolean {
  for (let i = 0; i < target.length; i++) {
    if (hash[i] !== target[i]) return hash[i] < target[i];
  }
  return true;
}

/** How many tries a target takes on average (from its leading bytes), for a progress estimate. */
export function expectedTries(target: Uint8Array): number {
  let share = 0;
  for (let i = 0, scale = 1 / 256; i < 8; i++, scale /= 256) share += target[i] * scale;
  return Math.max(1, 1 / Math.max(share, Number.MIN_VALUE));
}

export interface PowOptions {
  /** Called about every `progressEvery` tries with the number of tries so far. */
  onProgress?: (tries: number) => void;
  progressEvery?: number;
  signal?: AbortSignal;
  digest?: (data: Uint8Array) => Promise<ArrayBuffer>;
}

export class PowCancelled extends Error {
  constructor() {
    super('the proof of work was cancelled');
    this.name = 'PowCancelled';
  }
}

const sha256 = (data: Uint8Array) => crypto.subtle.digest('SHA-256', data as Uint8Array<ArrayBuffer>);

/** The smallest nonce that meets the target; rejects with PowCancelled once the signal fires. */
export async function solveChallenge(challenge: PowChallenge, options: PowOptions = {}): Promise<string> {
  const target = targetBytes(challenge.target);
  if (!target) throw new Error('the challenge target is not 64 hex digits');
  const digest = options.digest ?? sha256;
  const every = options.progressEvery ?? 4096;
  const encoder = new TextEncoder();
  let reported = 0;
  for (let start = 0; ; start += BATCH) {
    if (options.signal?.aborted) throw new PowCancelled();
    const hashes = await Promise.all(
      Array.from({ length: BATCH }, (_, k) => digest(encoder.encode(challenge.prefix + String(start + k)))),
    );
    for (let k = 0; k < BATCH; k++) {
      if (meetsTarget(new Uint8Array(hashes[k]), target)) return String(start + k);
    }
    if (start + BATCH - reported >= every) {
      reported = start + BATCH;
      options.onProgress?.(reported);
    }
  }
}
