import type { AnalysisSpan, AnalysisToken } from './analysis';
import type { LrcLine } from './lrc';
import { codePointCount, isBlank } from './text';
import { splitUnits, syllableEstimate } from './units';

/** One piece of a line that fills from `a` to `b`. */
export interface TimedSegment {
  text: string;
  a: number;
  b: number;
  /** The analysis token this piece shows (after an analysis merge). */
  tok?: AnalysisToken;
  /** Index of that token in its analysis line. */
  ti?: number;
}

/** A drawable line: the stage, the overlay and the lines event all use this shape. */
export interface TimedLine {
  start: number;
  end: number;
  text: string;
  segs: TimedSegment[];
  tr?: string;
  ro?: string;
  spans?: AnalysisSpan[];
}

export const SECONDS_PER_UNIT = 0.42;
export const LAST_LINE_MAX = 8;
export const LINE_TAIL = 0.3;
export const NEXT_LINE_GAP = 0.05;
export const SAME_TIME_TOLERANCE = 0.01;
export const MIN_LAST_WORD = 0.35;
export const CURRENT_LINE_LEAD = 0.15;
export const SEEK_LEAD = 0.3;

/**
 * For every line, where it must end: just before the next line that starts later than it (beyond the
 * same-time tolerance), or LAST_LINE_MAX after its start. Lines come sorted by time, so one forward
 * pointer serves them all and many lines at one time stay linear.
 */
function lineLimits(lines: readonly LrcLine[]): number[] {
  const limits = new Array<number>(lines.length);
  let next = 0;
  for (let i = 0; i < lines.length; i++) {
    const t = lines[i].t;
    if (next <= i) next = i + 1;
    while (next < lines.length && lines[next].t <= t + SAME_TIME_TOLERANCE) next++;
    limits[i] = next < lines.length ? lines[next].t - NEXT_LINE_GAP : t + LAST_LINE_MAX;
  }
  return limits;
}

function wordTimedSegments(line: LrcLine, limit: number): TimedSegment[] {
  const words = line.words ?? [];
  return words.map((word, k) => {
    const stop =
      k + 1 < words.length
        ? words[k + 1].t
        : (line.wordsEnd ?? word.t + Math.max(MIN_LAST_WORD, syllableEstimate(word.text) * SECONDS_PER_UNIT));
    return { text: word.text, a: word.t, b: Math.max(word.t, Math.min(stop, limit)) };
  });
}

/** Shares [start, end] out over pieces in proportion to their weights. */
export function spreadByWeight<T>(
  start: number,
  end: number,
  pieces: readonly T[],
  weightOf: (piece: T, index: number) => number,
  total: number,
  make: (piece: T, a: number, b: number, index: number) => TimedSegment,
): TimedSegment[] {
  const span = end - start;
  let before = 0;
  return pieces.map((piece, k) => {
    const a = start + (before / total) * span;
    before += weightOf(piece, k);
    return make(piece, a, start + (before / total) * span, k);
  });
}

function estimatedLine(line: LrcLine, limit: number): { end: number; segs: TimedSegment[] } {
  const units = splitUnits(line.text);
  let total = 0;
  for (const u of units) total += u.weight;
  const unweighted = total === 0;
  if (unweighted) total = units.length;
  const t = line.t;
  const end = Math.max(t + LINE_TAIL, Math.min(limit, t + total * SECONDS_PER_UNIT + LINE_TAIL));
  const segs = spreadByWeight(t, end, units, (u) => (unweighted ? 1 : u.weight), total, (u, a, b) => ({
    text: u.text,
    a,
    b,
  }));
  return { end, segs };
}

/**
 * Turns parsed lines (sorted by time, as `parseLrc` gives them) into timed lines with word segments;
 * blank lines only limit the line before them.
 */
export function buildTimedLines(lines: readonly LrcLine[]): TimedLine[] {
  const timed: TimedLine[] = [];
  const limits = lineLimits(lines);
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    if (isBlank(line.text)) continue;
    const limit = limits[i];
    if (line.words && line.words.length > 0) {
      const segs = wordTimedSegments(line, limit);
      timed.push({ start: line.t, end: segs[segs.length - 1].b, text: line.text, segs });
    } else {
      const { end, segs } = estimatedLine(line, limit);
      timed.push({ start: line.t, end, text: line.text, segs });
    }
  }
  return timed;
}

/** Index of the current line at a display time (last line whose start − 0.15 s has passed), or −1. */
export function findCurrentLine(lines: readonly TimedLine[], time: number): number {
  let lo = 0;
  let hi = lines.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >>> 1;
    if (lines[mid].start - CURRENT_LINE_LEAD <= time) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

/** Fill fraction of a segment at a display time, 0 to 1. */
export function segmentProgress(seg: TimedSegment, time: number): number {
  if (time <= seg.a) return 0;
  if (time >= seg.b) return 1;
  return (time - seg.a) / (seg.b - seg.a);
}

/** Start and length shares of a part of a segment drawn in several parts (base text and ruby). */
export function partShares(segmentText: string, textBefore: string, partText: string): { ps: number; pl: number } {
  const whole = codePointCount(segmentText) || 1;
  return { ps: codePointCount(textBefore) / whole, pl: (codePointCount(partText) || 1) / whole };
}

/** Fill of one part, given the whole segment's progress. */
export function partProgress(progress: number, ps: number, pl: number): number {
  return Math.min(1, Math.max(0, (progress - ps) / pl));
}

/** The time the lyrics are drawn at: the clock position plus the song's offset. */
export function displayTime(position: number, offset: number): number {
  return position + offset;
}

/** Where a click on a line seeks the player to. */
export function seekTarget(lineStart: number, offset: number): number {
  return Math.max(0, lineStart - offset - SEEK_LEAD);
}
