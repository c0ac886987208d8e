/** The top bar's analysis control; the lyric analysis plugs in here. Until then nothing is shown. */
export function AnalysisButton() {
  return null;
}
