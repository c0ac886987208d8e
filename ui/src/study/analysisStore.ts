import { createStore, type StoreApi } from 'zustand/vanilla';
import { ApiError, type AnalyzeAnswer, type AnalyzeRequest } from '../account';
import type { AnalysisDocument, TimedLine } from '../lyrics';
import { DEMO_ANALYSIS, DEMO_ANALYSIS_KEY } from './demoAnalysis';
import { analysisLines, contentKey } from './lines';

export type AnalysisStatus = 'idle' | 'checking' | 'available' | 'analyzing' | 'ready';

/** Tokens a new analysis costs: the analyze button's figure and the fallback of a 402 without figures. */
export const ANALYSIS_COST = 10;

export interface AnalysisState {
  key: string | null;
  status: AnalysisStatus;
  analysis: AnalysisDocument | null;
  lines: string[];
  lang: string;
  check(lang: string, lines: readonly TimedLine[]): Promise<void>;
  run(): Promise<{ charged: number | undefined; cached: boolean | undefined }>;
  reset(): void;
}

export type AnalysisStore = StoreApi<AnalysisState>;

/** The service refused an analysis for want of tokens. */
export class InsufficientTokensError extends Error {
  readonly required: number;
  readonly available: number;
  constructor(required: number, available: number) {
    super('insufficient_tokens');
    this.name = 'InsufficientTokensError';
    this.required = required;
    this.available = available;
  }
}

export interface AnalysisDeps {
  accessToken(): Promise<string>;
  lookup(token: string, key: string): Promise<AnalysisDocument | null>;
  analyze(token: string, request: AnalyzeRequest): Promise<AnalyzeAnswer<AnalysisDocument>>;
  /** The explanation language of the settings now. */
  gloss(): string;
  /** The built-in analysis and its key (the demo song's). */
  builtIn?: { key: string; analysis: AnalysisDocument };
}

function figure(body: unknown, name: string, fallback: number): number {
  const value = body !== null && typeof body === 'object' ? (body as Record<string, unknown>)[name] : undefined;
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** Looks analyses up and requests them for the current song's lines; answers for an earlier song are dropped. */
export function createAnalysisStore(deps: AnalysisDeps): AnalysisStore {
  const builtIn = deps.builtIn ?? { key: DEMO_ANALYSIS_KEY, analysis: DEMO_ANALYSIS };
  // Every check and reset moves it on; an answer applies only while it still has its starting value.
  let generation = 0;

  return createStore<AnalysisState>((set, get) => ({
    key: null,
    status: 'idle',
    analysis: null,
    lines: [],
    lang: 'ja',

    async check(lang, timed) {
      const mine = ++generation;
      const lines = analysisLines(timed);
      if (lines.length === 0) {
        set({ key: null, status: 'idle', analysis: null, lines: [] });
        return;
      }
      set({ status: 'checking', analysis: null, lines, lang, key: null });
      const key = await contentKey(lang, deps.gloss(), lines);
      if (generation !== mine) return;
      if (key === builtIn.key) {
        set({ key, status: 'ready', analysis: builtIn.analysis });
        return;
      }
      set({ key });
      try {
        const document = await deps.lookup(await deps.accessToken(), key);
        if (generation !== mine) return;
        set(document ? { status: 'ready', analysis: document } : { status: 'available' });
      } catch {
        if (generation === mine) set({ status: 'available' });
      }
    },

    async run() {
      const { lines, lang, key } = get();
      if (lines.length === 0 || key === null) throw new Error('nothing to analyse');
      const mine = generation;
      set({ status: 'analyzing' });
      try {
        const answer = await deps.analyze(await deps.accessToken(), { lang, gloss: deps.gloss(), lines });
        if (generation === mine) set({ status: 'ready', analysis: answer.analysis });
        return { charged: answer.charged, cached: answer.cached };
      } catch (err) {
        if (generation === mine) set({ status: 'available' });
        if (err instanceof ApiError && err.status === 402) {
          throw new InsufficientTokensError(
            figure(err.body, 'required', ANALYSIS_COST),
            figure(err.body, 'available', 0),
          );
        }
        throw err;
      }
    },

    reset() {
      generation++;
      set({ key: null, status: 'idle', analysis: null, lines: [] });
    },
  }));
}
