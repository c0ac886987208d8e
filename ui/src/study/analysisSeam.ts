/**
 * Where the lyric analysis plugs into the windows. Until it lands, there is never an analysis:
 * status "idle", no document, and the trigger calls do nothing.
 */
import { createSlot } from '../bridge';
import type { AnalysisDocument, TimedLine } from '../lyrics';

export type AnalysisStatus = 'idle' | 'checking' | 'available' | 'analyzing' | 'ready';

export interface AnalysisSeam {
  useStatus(): AnalysisStatus;
  /** The ready document, or null. */
  useDocument(): AnalysisDocument | null;
  /** The ready document now, for reactions outside views. */
  document(): AnalysisDocument | null;
  /** Calls the listener whenever the document changes; returns the stop action. */
  subscribe(listener: () => void): () => void;
  check(lang: string, lines: readonly TimedLine[]): void;
  reset(): void;
}

export const analysisSlot = createSlot<AnalysisSeam>({
  useStatus: () => 'idle',
  useDocument: () => null,
  document: () => null,
  subscribe: () => () => undefined,
  check: () => undefined,
  reset: () => undefined,
});
