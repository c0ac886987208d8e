import { describe, expect, it } from 'vitest';
import type { Fragment } from '../fill';
import { rowEdges } from '../fill';
import type { TimedSegment } from '../lyrics';
import { pieceRamp, rowEdgeAt, rowKeyframes, scheduleRows, type LaidLine } from './fillSchedule';

/** The edge a host draws from keyframes at t: linear between them, held outside, the later of a step. */
function evaluate(keys: [number, number][], t: number): number {
  if (t < keys[0][0]) return keys[0][1];
  for (let i = keys.length - 1; i >= 0; i--) {
    if (t >= keys[i][0]) {
      const next = keys[i + 1];
      if (!next || next[0] === keys[i][0]) return keys[i][1];
      return keys[i][1] + ((t - keys[i][0]) / (next[0] - keys[i][0])) * (next[1] - keys[i][1]);
    }
  }
  return keys[keys.length - 1][1];
}

const seg = (a: number, b: number, text = 'word '): TimedSegment => ({ text, a, b });
const piece = (part: number, row: number, x: number, w: number, from = 0, share = 1): Fragment => ({ part, row, x, w, from, share });

describe('the host fill schedule', () => {
  // Two rows: "one two" on the first, "three" wrapping from the second part onto the second row.
  const segs = [seg(1, 2), seg(2, 4), seg(4, 5)];
  const laid: LaidLine = {
    parts: [
      { seg: 0, ps: 0, pl: 1 },
      { seg: 1, ps: 0, pl: 1 },
      { seg: 2, ps: 0, pl: 1 },
    ],
    fragments: [piece(0, 0, 100, 50), piece(1, 0, 150, 60, 0, 0.5), piece(1, 1, 120, 60, 0.5, 0.5), piece(2, 1, 180, 40)],
    rows: [
      { top: 10, bottom: 60 },
      { top: 60, bottom: 112 },
    ],
    left: 80,
    right: 240,
  };

  it('gives each visual row its band in device pixels', () => {
    const rows = scheduleRows(laid, segs, 'smooth', 0.025);
    expect(rows.map(({ x, y, width, height }) => ({ x, y, width, height }))).toEqual([
      { x: 80, y: 10, width: 160, height: 50 },
      { x: 80, y: 60, width: 160, height: 52 },
    ]);
  });

  it('draws the same edge as the document’s own bands at every moment of the line', () => {
    const rows = scheduleRows(laid, segs, 'smooth', 0.025);
    for (let t = 0; t <= 6; t += 0.01) {
      const fills = laid.parts.map((p) => Math.min(1, Math.max(0, (Math.min(1, Math.max(0, (t - segs[p.seg].a) / (segs[p.seg].b - segs[p.seg].a))) - p.ps) / p.pl)));
      const edges = rowEdges(laid.fragments, fills, 2);
      edges.forEach((edge, r) => {
        const want = edge.kind === 'none' ? laid.left : edge.kind === 'all' ? laid.right : edge.x;
        expect(Math.abs(evaluate(rows[r].edge, t) - want), `row ${r} at ${t.toFixed(2)}`).toBeLessThanOrEqual(0.5);
      });
    }
  });

  it('steps by word at each word’s own time, with nothing between the steps', () => {
    const [first, second] = scheduleRows(laid, segs, 'word', 0.025);
    expect(first.edge).toEqual([
      [0.975, 80],
      [0.975, 150],
      [1.975, 150],
      [1.975, 240],
    ]);
    expect(second.edge).toEqual([
      [1.975, 80],
      [1.975, 180],
      [3.975, 180],
      [3.975, 240],
    ]);
  });

  it('holds a row unsung before its first word and wholly sung after its last', () => {
    const [first] = scheduleRows(laid, segs, 'smooth', 0);
    expect(evaluate(first.edge, 0)).toBe(80);
    expect(evaluate(first.edge, 1.5)).toBeCloseTo(125);
    expect(evaluate(first.edge, 99)).toBe(240);
  });

  it('takes the furthest of two pieces whose times overlap, bending where they cross', () => {
    // A slow long piece and a fast one starting later that overtakes it.
    const ramps = [
      { t0: 0, t1: 10, x0: 0, x1: 100, full: true },
      { t0: 2, t1: 4, x0: 10, x1: 90, full: true },
    ];
    const keys = rowKeyframes(ramps, -5, 120);
    for (let t = -1; t <= 11; t += 0.05) expect(evaluate(keys, t)).toBeCloseTo(rowEdgeAt(ramps, -5, 120, t), 1);
  });

  it('stops a piece short when its segment ends first, and never calls that row sung through', () => {
    // A part that begins at 60 % of its segment and is 50 % of it long reaches 80 % of its width.
    const ramp = pieceRamp(seg(0, 1), { ps: 0.6, pl: 0.5 }, piece(0, 0, 0, 100), 'smooth', 0);
    expect(ramp).toEqual({ t0: 0.6, t1: 1, x0: 0, x1: 80, full: false });
    expect(rowEdgeAt([ramp], -10, 110, 5)).toBe(80);
  });

  it('gives a row without pieces one keyframe at its left edge', () => {
    expect(rowKeyframes([], 12, 40)).toEqual([[0, 12]]);
  });
});
