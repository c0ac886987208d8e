// Study: the lyric analysis and word tips (plugged in through seams until the study features land).
export { analysisSeam, setAnalysisSeam } from './analysisSeam';
export type { AnalysisSeam, AnalysisStatus } from './analysisSeam';
export { setTipSeam, tipSeam } from './tipSeam';
export type { TipSeam } from './tipSeam';
export { useShownLyrics } from './shownLyrics';
export { DEMO_ANALYSIS, DEMO_ANALYSIS_KEY } from './demoAnalysis';
