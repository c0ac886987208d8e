import { describe, expect, it } from 'vitest';
import { testTrack } from '../player/testing';
import type { PublishDependencies } from './publish';
import { createShareStore, recordFor } from './shareStore';

const LRC = '[ti:Song]\n[ar:Artist]\n[by:Cantora]\n[00:01.00]<00:01.00>Hello <00:01.50>there\n[00:04.00]\n[00:05.00]Again\n';
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A library whose publish answers `status`, and a proof of work that waits for the test. */
function library(status: number, body = '') {
  let finishWork: (nonce: string) => void = () => undefined;
  const deps: PublishDependencies = {
    endpoint: { base: 'http://lrclib.test/api', makerUrl: 'https://maker.test' },
    now: () => 0,
    solve: (_challenge, onProgress, signal) =>
      new Promise<string>((resolve, reject) => {
        onProgress(128);
        finishWork = resolve;
        signal.addEventListener('abort', () => reject(new Error('stopped')));
      }),
    fetchFn: async (input) =>
      String(input).endsWith('/request-challenge')
        ? new Response(JSON.stringify({ prefix: 'ab', target: '00' + 'f'.repeat(62) }))
        : new Response(body, { status }),
  };
  return { deps, finish: (nonce = '7') => finishWork(nonce) };
}

describe('the share dialog', () => {
  it('sends the song from the player and the timed lines alone, plain text without pauses', () => {
    expect(recordFor(testTrack(), LRC)).toEqual({
      trackName: 'Song',
      artistName: 'Artist',
      albumName: 'Album',
      duration: 200,
      plainLyrics: 'Hello there\nAgain',
      syncedLyrics: '[00:01.00]<00:01.00>Hello <00:01.50>there\n[00:04.00]\n[00:05.00]Again',
    });
  });

  it('shows the work, then the success', async () => {
    const lib = library(201);
    const store = createShareStore(() => lib.deps);
    store.getState().open(testTrack(), LRC);
    expect(store.getState().status).toBe('consent');
    store.getState().share();
    await flush();
    expect(store.getState()).toMatchObject({ status: 'working', step: 'solving', progress: 0.5 });
    lib.finish();
    await flush();
    await flush();
    expect(store.getState()).toMatchObject({ status: 'done', failure: null });
  });

  it('goes back to the consent on Cancel, and says why on a refusal, keeping the record', async () => {
    const lib = library(400, JSON.stringify({ message: 'duration must be a positive number of seconds' }));
    const store = createShareStore(() => lib.deps);
    store.getState().open(testTrack(), LRC);
    store.getState().share();
    await flush();
    store.getState().cancel();
    await flush();
    expect(store.getState().status).toBe('consent');

    store.getState().share();
    await flush();
    lib.finish();
    await flush();
    await flush();
    expect(store.getState()).toMatchObject({
      status: 'failed',
      failure: { reason: 'refused', message: 'duration must be a positive number of seconds' },
    });
    expect(store.getState().record?.trackName).toBe('Song');
  });
});
