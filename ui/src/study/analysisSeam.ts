/**
 * Seams where the study features (lyric analysis, word tips) plug into the main window.
 * Until they land, there is never an analysis: status "idle", no document, and the
 * trigger calls do nothing.
 */
import type { AnalysisDocument, TimedLine } from '../lyrics';

export type AnalysisStatus = 'idle' | 'checking' | 'available' | 'analyzing' | 'ready';

export interface AnalysisSeam {
  useStatus(): AnalysisStatus;
  /** The ready document, or null. */
  useDocument(): AnalysisDocument | null;
  check(lang: string, lines: readonly TimedLine[]): void;
  reset(): void;
}

const noAnalysis: AnalysisSeam = {
  useStatus: () => 'idle',
  useDocument: () => null,
  check: () => undefined,
  reset: () => undefined,
};

let analysis: AnalysisSeam = noAnalysis;

export function analysisSeam(): AnalysisSeam {
  return analysis;
}

/** Plugs the analysis store in (call before the main view first renders). */
export function setAnalysisSeam(seam: AnalysisSeam | null): void {
  analysis = seam ?? noAnalysis;
}
