import type { AnalysisDocument, AnalysisLine, AnalysisToken } from './analysis';
import { trimBlanks } from './text';
import { spreadByWeight, type TimedLine } from './timing';
import { textWeight } from './units';

const BLANK_RUN = /\p{White_Space}+/gu;
const TOKEN_WEIGHT_FLOOR = 0.5;
const SYMBOL_TOKEN_WEIGHT = 0.2;

/** The form in which line texts are matched against analysis lines: NFC, single blanks, trimmed. */
export function normaliseLineText(text: string): string {
  return trimBlanks(text.normalize('NFC').replace(BLANK_RUN, ' '));
}

export function tokenWeight(token: AnalysisToken): number {
  if (token.k === 's') return 0;
  if (token.k === 'x') return SYMBOL_TOKEN_WEIGHT;
  const shown = typeof token.r === 'string' && token.r !== '' ? token.r : token.t;
  return Math.max(TOKEN_WEIGHT_FLOOR, textWeight(shown));
}

function mergeLine(line: TimedLine, analysed: AnalysisLine): TimedLine {
  const merged: TimedLine = { ...line, tr: analysed.tr, ro: analysed.ro, spans: analysed.spans };
  const tokens = analysed.tokens ?? [];
  if (tokens.length === 0) return merged;
  const weights = tokens.map(tokenWeight);
  let total = 0;
  for (const w of weights) total += w;
  if (total === 0) total = 1;
  merged.text = analysed.text;
  merged.segs = spreadByWeight(
    line.start,
    line.end,
    tokens,
    (_tok, j) => weights[j],
    total,
    (tok, a, b, ti) => ({ text: tok.t, a, b, tok, ti }),
  );
  return merged;
}

/** Timed lines carrying the analysis rows, re-timed along the analysis tokens; unmatched lines stay as they are. */
export function mergeAnalysis(lines: readonly TimedLine[], analysis: AnalysisDocument): TimedLine[] {
  const byText = new Map<string, AnalysisLine>();
  for (const line of analysis.lines ?? []) byText.set(line.text, line);
  return lines.map((line) => {
    const analysed = byText.get(normaliseLineText(line.text));
    return analysed ? mergeLine(line, analysed) : line;
  });
}
