import type { TimedLine, TimedSegment } from '../lyrics';
import { partShares } from '../lyrics';
import { tokenParts } from './reading';

/** One drawn part of a segment: its text, an optional reading above it, and its share of the fill. */
export interface SegmentPart {
  text: string;
  ruby?: string;
  ps: number;
  pl: number;
}

/** True when the segment is drawn as a token piece (an analysed word or particle with its index). */
export function isTokenPiece(seg: TimedSegment): boolean {
  return !!seg.tok && seg.ti !== undefined && seg.tok.k !== 's' && seg.tok.k !== 'x';
}

/** The parts of a segment with their fill shares, counted in code points of the segment text. */
export function segmentParts(seg: TimedSegment): SegmentPart[] {
  if (!isTokenPiece(seg)) return [{ text: seg.text, ps: 0, pl: 1 }];
  const pieces = tokenParts(seg.tok!);
  let before = '';
  return pieces.map((piece) => {
    const { ps, pl } = partShares(seg.text, before, piece.text);
    before += piece.text;
    return piece.ruby ? { text: piece.text, ruby: piece.ruby, ps, pl } : { text: piece.text, ps, pl };
  });
}

/** Indices of the line's spans that cover token index `ti`, and which mark kinds they give. */
export function coveringSpans(line: TimedLine, ti: number): { spans: number[]; phrase: boolean; grammar: boolean } {
  const spans: number[] = [];
  let phrase = false;
  let grammar = false;
  (line.spans ?? []).forEach((span, index) => {
    if (span.a <= ti && ti <= span.b) {
      spans.push(index);
      if (span.k === 'f') phrase = true;
      if (span.k === 'g') grammar = true;
    }
  });
  return { spans, phrase, grammar };
}
