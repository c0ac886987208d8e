// Study: the lyric analysis and word tips (plugged in through seams until the study features land).
export { analysisSlot } from './analysisSeam';
export type { AnalysisSeam, AnalysisStatus } from './analysisSeam';
export { tipSlot } from './tipSeam';
export type { TipSeam } from './tipSeam';
export { currentShownLyrics, followShownLyrics, useShownLyrics } from './shownLyrics';
export { followReadyLyrics } from './followReadyLyrics';
export { DEMO_ANALYSIS, DEMO_ANALYSIS_KEY } from './demoAnalysis';
