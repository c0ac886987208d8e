import type { WireEdgeKey, WireFillRow } from '../bridge';
import type { BandPart, Fragment, RowBand } from '../fill';
import type { FillStyle } from '../fill';
import type { TimedSegment } from '../lyrics';

/**
 * How one piece of a part moves its row's edge: from x0 at display time t0 to x1 at t1 (t0 = t1: a step at t0),
 * held at x1 after; `full` when the piece is then wholly sung (a part whose timing ends early stops short).
 */
export interface EdgeRamp {
  t0: number;
  t1: number;
  x0: number;
  x1: number;
  full: boolean;
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/**
 * The ramp of a piece of a part: the part's fill follows its segment's progress from its share `ps` over `pl`,
 * and the piece covers `from` … `from + share` of the part's width. By word, the whole part steps at `step`.
 */
export function pieceRamp(seg: TimedSegment, part: Pick<BandPart, 'ps' | 'pl'>, piece: Fragment, style: FillStyle, step: number): EdgeRamp {
  const x0 = piece.x;
  const x1 = piece.x + piece.w;
  if (style === 'word') return { t0: step, t1: step, x0: x1, x1, full: true };
  const span = seg.b - seg.a;
  if (!(span > 0)) return { t0: seg.a, t1: seg.a, x0: x1, x1, full: true };
  const startProgress = part.ps + part.pl * piece.from;
  const endProgress = part.ps + part.pl * (piece.from + piece.share);
  const t0 = seg.a + span * startProgress;
  if (endProgress <= 1) return { t0, t1: seg.a + span * endProgress, x0, x1, full: true };
  // The segment ends before the piece is sung through: the part's fill stops at its share of the whole.
  const within = piece.share > 0 ? clamp01(((1 - part.ps) / part.pl - piece.from) / piece.share) : 0;
  return { t0, t1: seg.b, x0, x1: x0 + within * piece.w, full: within >= 1 };
}

/**
 * A row's edge at display time t, as the document's own bands draw it: the furthest point its started pieces
 * reach; the band's left while none has started, its right once every piece is sung through.
 */
export function rowEdgeAt(ramps: readonly EdgeRamp[], left: number, right: number, t: number): number {
  let edge = -Infinity;
  let all = ramps.length > 0;
  for (const r of ramps) {
    if (!(r.full && t >= r.t1)) all = false;
    const step = r.t1 <= r.t0;
    if (step ? t < r.t0 : t <= r.t0) continue;
    const x = step ? r.x1 : r.x0 + (r.x1 - r.x0) * clamp01((t - r.t0) / (r.t1 - r.t0));
    edge = Math.max(edge, x);
  }
  if (all) return right;
  return edge === -Infinity ? left : edge;
}

/** Where two linear pieces (value v at time a, slope s) meet, when they do within [from, to]. */
function meeting(a1: number, v1: number, s1: number, a2: number, v2: number, s2: number, from: number, to: number): number | null {
  if (s1 === s2) return null;
  const t = (v2 - s2 * a2 - (v1 - s1 * a1)) / (s1 - s2);
  return t > from && t < to ? t : null;
}

/** The moments where a row's edge can bend or jump: each piece's start and end, and where two pieces cross. */
function bends(ramps: readonly EdgeRamp[]): number[] {
  const times = new Set<number>();
  const pieces = ramps.flatMap((r) => {
    const slope = r.t1 > r.t0 ? (r.x1 - r.x0) / (r.t1 - r.t0) : 0;
    times.add(r.t0);
    times.add(r.t1);
    return [
      { from: r.t0, to: r.t1, at: r.t0, v: r.x0, s: slope, ramp: r },
      { from: r.t1, to: Infinity, at: r.t1, v: r.x1, s: 0, ramp: r },
    ];
  });
  for (let i = 0; i < pieces.length; i++) {
    for (let j = i + 1; j < pieces.length; j++) {
      const p = pieces[i];
      const q = pieces[j];
      if (p.ramp === q.ramp) continue;
      const t = meeting(p.at, p.v, p.s, q.at, q.v, q.s, Math.max(p.from, q.from), Math.min(p.to, q.to));
      if (t !== null) times.add(t);
    }
  }
  return [...times].filter(Number.isFinite).sort((a, b) => a - b);
}

/** Close enough to compare, in seconds and device pixels. */
const NEAR_TIME = 1e-6;
const NEAR_PX = 0.01;
const round = (v: number, digits: number) => Math.round(v * 10 ** digits) / 10 ** digits;

/**
 * A row's edge as piecewise-linear keyframes over display time: exact between them (the edge is linear between
 * its bends), a jump as two keyframes at one time, held before the first and after the last.
 */
export function rowKeyframes(ramps: readonly EdgeRamp[], left: number, right: number): WireEdgeKey[] {
  const keys: WireEdgeKey[] = [];
  const push = (t: number, x: number) => {
    const key: WireEdgeKey = [round(t, 6), round(x, 3)];
    const last = keys[keys.length - 1];
    if (last && last[0] === key[0] && Math.abs(last[1] - key[1]) < NEAR_PX) return;
    // A middle keyframe on the line through its neighbours says nothing.
    const before = keys[keys.length - 2];
    if (before && last && last[0] > before[0] && key[0] > last[0]) {
      const onLine = before[1] + ((last[0] - before[0]) / (key[0] - before[0])) * (key[1] - before[1]);
      if (Math.abs(onLine - last[1]) < NEAR_PX) keys.pop();
    }
    keys.push(key);
  };
  for (const t of bends(ramps)) {
    const justBefore = rowEdgeAt(ramps, left, right, t - NEAR_TIME);
    const justAfter = rowEdgeAt(ramps, left, right, t + NEAR_TIME);
    push(t, justBefore);
    if (Math.abs(justAfter - justBefore) >= NEAR_PX) push(t, justAfter);
  }
  if (keys.length === 0) push(0, left);
  return keys;
}

/** What the schedule needs of a line as laid out: its parts, their pieces and the rows' bands. */
export interface LaidLine {
  parts: readonly Pick<BandPart, 'seg' | 'ps' | 'pl'>[];
  fragments: readonly Fragment[];
  rows: readonly RowBand[];
  left: number;
  right: number;
}

/**
 * The rows of a line for the host: each visual row's band and its edge's keyframes, from the segments' times.
 * By word, a part steps `lead` seconds before its segment starts (as the document's own fill does).
 */
export function scheduleRows(laid: LaidLine, segs: readonly TimedSegment[], style: FillStyle, lead: number): WireFillRow[] {
  return laid.rows.map((band, row) => {
    const ramps = laid.fragments.flatMap((piece) => {
      const part = laid.parts[piece.part];
      const seg = part ? segs[part.seg] : undefined;
      if (piece.row !== row || !seg || !(piece.w > 0)) return [];
      return [pieceRamp(seg, part, piece, style, seg.a - lead)];
    });
    return {
      x: laid.left,
      y: band.top,
      width: laid.right - laid.left,
      height: band.bottom - band.top,
      edge: rowKeyframes(ramps, laid.left, laid.right),
    };
  });
}
