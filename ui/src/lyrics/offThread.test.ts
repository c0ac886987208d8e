// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { prepareLyrics, type LyricsText } from './prepare';

const LONG: LyricsText = {
  kind: 'synced',
  lrc: Array.from({ length: 1500 }, (_, i) => `[${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}.00]line ${i}`).join('\n'),
};

/** A stand-in for the page's Worker: answers each job with `answer`, or fails as a worker that cannot load. */
function fakeWorker(answer: 'prepare' | 'fail') {
  const started: string[] = [];
  class FakeWorker {
    onmessage: ((event: { data: unknown }) => void) | null = null;
    onerror: ((event: { preventDefault(): void }) => void) | null = null;
    constructor(url: URL) {
      started.push(url.pathname);
    }
    postMessage(job: { id: number; input: LyricsText }) {
      setTimeout(() => {
        if (answer === 'prepare') this.onmessage?.({ data: { id: job.id, prepared: { ...prepareLyrics(job.input), detected: 'ko' } } });
        else this.onerror?.({ preventDefault: () => undefined });
      }, 0);
    }
    terminate() {}
  }
  vi.stubGlobal('Worker', FakeWorker);
  return started;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe('prepareOffThread', () => {
  it('hands a long text to the lyrics worker and takes its answer', async () => {
    const started = fakeWorker('prepare');
    const { prepareOffThread } = await import('./offThread');
    const prepared = await prepareOffThread(LONG);
    expect(started).toEqual([expect.stringMatching(/lyricsWorker/)]);
    expect(prepared.detected).toBe('ko');
    expect(prepared.timed).toHaveLength(1500);
  });

  it('prepares the text itself when the worker cannot run, and does not start it again', async () => {
    const started = fakeWorker('fail');
    const { prepareOffThread } = await import('./offThread');
    expect(await prepareOffThread(LONG)).toEqual(prepareLyrics(LONG));
    expect(await prepareOffThread(LONG)).toEqual(prepareLyrics(LONG));
    expect(started).toHaveLength(1);
  });

  it('prepares a short text at once, without the worker', async () => {
    const started = fakeWorker('prepare');
    const { prepareSoonOrLater } = await import('./offThread');
    const short: LyricsText = { kind: 'synced', lrc: '[00:01.00]hello' };
    expect(prepareSoonOrLater(short)).toEqual(prepareLyrics(short));
    expect(started).toEqual([]);
  });
});
