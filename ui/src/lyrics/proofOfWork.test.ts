// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { expectedTries, meetsTarget, PowCancelled, solveChallenge, targetBytes } from './proofOfWork';
import { solveOffThread } from './powOffThread';

const target = (lead: string) => lead + 'f'.repeat(64 - lead.length);

describe('the publishing proof of work', () => {
  it('finds the smallest nonce whose hash is not above the target', async () => {
    // SHA-256("b7f3c2a1d4e5f60718293a4b5c6d7e8f4619") = 000899a8…, the first below 000fff…
    const progress: number[] = [];
    const nonce = await solveChallenge(
      { prefix: 'b7f3c2a1d4e5f60718293a4b5c6d7e8f', target: target('000fff') },
      { onProgress: (tries) => progress.push(tries), progressEvery: 1024 },
    );
    expect(nonce).toBe('4619');
    expect(progress.length).toBeGreaterThan(2);
    expect(progress).toEqual([...progress].sort((a, b) => a - b));
  });

  it('compares byte by byte, equal counting as met', () => {
    const t = targetBytes(target('10'))!;
    expect(meetsTarget(Uint8Array.from([0x10, ...Array(31).fill(0xff)]), t)).toBe(true);
    expect(meetsTarget(Uint8Array.from([0x11, ...Array(31).fill(0)]), t)).toBe(false);
    expect(meetsTarget(Uint8Array.from([0x0f, ...Array(31).fill(0xff)]), t)).toBe(true);
    expect(targetBytes('xyz')).toBeNull();
    expect(expectedTries(targetBytes(target('00'))!)).toBeCloseTo(256, 0);
  });

  it('stops when cancelled, in the worker or on this thread', async () => {
    const controller = new AbortController();
    // A target no hash meets in a test's time.
    const solving = solveOffThread({ prefix: 'abc', target: '0'.repeat(64) }, () => controller.abort(), controller.signal);
    await expect(solving).rejects.toBeInstanceOf(PowCancelled);
    await expect(solveOffThread({ prefix: 'abc', target: target('00') }, () => undefined, controller.signal)).rejects.toBeInstanceOf(PowCancelled);
  });
});
