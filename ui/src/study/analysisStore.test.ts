import { describe, expect, it, vi } from 'vitest';
import { ApiError, NetworkError, type AnalyzeAnswer, type AnalyzeRequest } from '../account';
import { buildTimedLines, parseLrc, type AnalysisDocument } from '../lyrics';
import { DEMO_LRC } from '../player';
import { DEMO_ANALYSIS } from './demoAnalysis';
import { createAnalysisStore, InsufficientTokensError } from './analysisStore';
import { contentKey } from './lines';

const demo = buildTimedLines(parseLrc(DEMO_LRC).lines);
const songA = buildTimedLines(parseLrc('[00:01.00]one\n[00:02.00]two\n').lines);
const songB = buildTimedLines(parseLrc('[00:01.00]three\n').lines);
const doc = (text: string): AnalysisDocument => ({ v: 1, lang: 'en', gloss: 'en', lines: [{ text, tokens: [], spans: [], tr: '', ro: '' }] });

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(err: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (err: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

/** A store whose lookups and analyses wait until the test answers them. */
function harness(gloss = 'en') {
  const lookups: { key: string; answer: Deferred<AnalysisDocument | null> }[] = [];
  const analyses: { request: AnalyzeRequest; answer: Deferred<AnalyzeAnswer<AnalysisDocument>> }[] = [];
  const settings = { gloss };
  const store = createAnalysisStore({
    accessToken: async () => 'token',
    lookup: (_token, key) => {
      const answer = deferred<AnalysisDocument | null>();
      lookups.push({ key, answer });
      return answer.promise;
    },
    analyze: (_token, request) => {
      const answer = deferred<AnalyzeAnswer<AnalysisDocument>>();
      analyses.push({ request, answer });
      return answer.promise;
    },
    gloss: () => settings.gloss,
  });
  // The key is hashed off the main thread: wait until the request has gone out.
  const lookup = (n: number) => vi.waitFor(() => expect(lookups.length).toBeGreaterThan(n));
  const analysis = (n: number) => vi.waitFor(() => expect(analyses.length).toBeGreaterThan(n));
  return { store, lookups, analyses, settings, lookup, analysis };
}

describe('AnalysisStore', () => {
  it('shows the demo song with "zh-TW" from its built-in analysis without asking the service', async () => {
    const { store, lookups } = harness('zh-TW');
    await store.getState().check('ja', demo);
    expect(store.getState()).toMatchObject({ status: 'ready', analysis: DEMO_ANALYSIS, lang: 'ja' });
    expect(store.getState().key).toBe(await contentKey('ja', 'zh-TW', store.getState().lines));
    expect(lookups).toHaveLength(0);
  });

  it('looks the demo song up like any song with another explanation language; not found makes it available', async () => {
    const { store, lookups, lookup } = harness('en');
    const checking = store.getState().check('ja', demo);
    expect(store.getState()).toMatchObject({ status: 'checking', key: null, analysis: null });
    await lookup(0);
    expect(lookups.map((l) => l.key)).toEqual([await contentKey('ja', 'en', store.getState().lines)]);
    lookups[0].answer.resolve(null);
    await checking;
    expect(store.getState().status).toBe('available');
  });

  it.each([
    ['a document', (d: Deferred<AnalysisDocument | null>) => d.resolve(doc('one')), 'ready'],
    ['a network failure', (d: Deferred<AnalysisDocument | null>) => d.reject(new NetworkError('down')), 'available'],
    ['a service error', (d: Deferred<AnalysisDocument | null>) => d.reject(new ApiError(500, 'x')), 'available'],
  ])('a lookup answering %s leaves the song %s', async (_name, answer, status) => {
    const { store, lookups, lookup } = harness();
    const checking = store.getState().check('en', songA);
    await lookup(0);
    answer(lookups[0].answer);
    await checking;
    expect(store.getState().status).toBe(status);
  });

  it('goes idle without a usable line, and on reset', async () => {
    const { store, lookups, lookup } = harness();
    await store.getState().check('en', buildTimedLines(parseLrc('[00:01.00] \n').lines));
    expect(store.getState()).toMatchObject({ status: 'idle', key: null, lines: [] });
    const checking = store.getState().check('en', songA);
    await lookup(0);
    store.getState().reset();
    lookups[0].answer.resolve(doc('one'));
    await checking;
    expect(store.getState()).toMatchObject({ status: 'idle', key: null, analysis: null, lines: [] });
  });

  it('drops a lookup answer for the song before a song change', async () => {
    const { store, lookups, lookup } = harness();
    const first = store.getState().check('en', songA);
    await lookup(0);
    const second = store.getState().check('en', songB);
    await lookup(1);
    lookups[1].answer.resolve(null);
    await second;
    lookups[0].answer.resolve(doc('one'));
    await first;
    expect(store.getState()).toMatchObject({ status: 'available', lines: ['three'], analysis: null });
  });

  it('keeps the new song untouched by an analysis answered after a song change, and still reports its figures', async () => {
    const { store, lookups, analyses, lookup, analysis } = harness();
    const checking = store.getState().check('en', songA);
    await lookup(0);
    lookups[0].answer.resolve(null);
    await checking;
    const running = store.getState().run();
    expect(store.getState().status).toBe('analyzing');
    await analysis(0);
    expect(analyses[0].request).toEqual({ lang: 'en', gloss: 'en', lines: ['one', 'two'] });
    const next = store.getState().check('en', songB);
    await lookup(1);
    analyses[0].answer.resolve({ analysis: doc('one'), charged: 10, cached: false });
    expect(await running).toEqual({ charged: 10, cached: false });
    lookups[1].answer.resolve(null);
    await next;
    expect(store.getState()).toMatchObject({ status: 'available', lines: ['three'], analysis: null });
  });

  it('sets the answer when the song stays, and returns to available when the request fails', async () => {
    const { store, lookups, analyses, lookup, analysis } = harness();
    const checking = store.getState().check('en', songA);
    await lookup(0);
    lookups[0].answer.resolve(null);
    await checking;
    const ok = store.getState().run();
    await analysis(0);
    analyses[0].answer.resolve({ analysis: doc('one'), charged: 0, cached: true });
    expect(await ok).toEqual({ charged: 0, cached: true });
    expect(store.getState()).toMatchObject({ status: 'ready', analysis: doc('one') });

    store.setState({ status: 'available', analysis: null });
    const failing = store.getState().run();
    await analysis(1);
    analyses[1].answer.reject(new NetworkError('down'));
    await expect(failing).rejects.toBeInstanceOf(NetworkError);
    expect(store.getState().status).toBe('available');
  });

  it.each([
    ['the service figures', { error: 'insufficient_tokens', required: 12, available: 3 }, 12, 3],
    ['no figures', { error: 'insufficient_tokens' }, 10, 0],
    ['a negative balance as sent', { required: 10, available: -4 }, 10, -4],
  ])('turns a 402 with %s into InsufficientTokensError', async (_name, body, required, available) => {
    const { store, lookups, analyses, lookup, analysis } = harness();
    const checking = store.getState().check('en', songA);
    await lookup(0);
    lookups[0].answer.resolve(null);
    await checking;
    const running = store.getState().run();
    await analysis(0);
    analyses[0].answer.reject(new ApiError(402, 'insufficient_tokens', 'insufficient_tokens', body));
    const err = await running.catch((e: unknown) => e);
    expect(err).toBeInstanceOf(InsufficientTokensError);
    expect(err).toMatchObject({ message: 'insufficient_tokens', required, available });
    expect(store.getState().status).toBe('available');
  });

  it('refuses to run without lines or key', async () => {
    const { store } = harness();
    await expect(store.getState().run()).rejects.toThrow('nothing to analyse');
  });
});
