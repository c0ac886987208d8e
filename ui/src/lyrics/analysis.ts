/** One token of an analysed line. */
export interface AnalysisToken {
  /** Start offset in the line text, UTF-16 units. */
  s: number;
  /** End offset, exclusive. */
  e: number;
  /** Surface text. */
  t: string;
  /** "w" word, "p" particle, "s" blank, "x" symbol; anything else counts as "p". */
  k: string;
  r?: string;
  pos?: string;
  g?: string;
  lm?: string;
  lr?: string;
}

/** A phrase ("f") or grammar point ("g") over tokens a..b inclusive. */
export interface AnalysisSpan {
  k: string;
  a: number;
  b: number;
  label: string;
  g: string;
  n?: string;
}

export interface AnalysisLine {
  text: string;
  tokens: AnalysisToken[];
  spans: AnalysisSpan[];
  tr: string;
  ro: string;
}

/** The service's analysis of a song's lines. */
export interface AnalysisDocument {
  v: number;
  lang: string;
  gloss: string;
  lines: AnalysisLine[];
}
