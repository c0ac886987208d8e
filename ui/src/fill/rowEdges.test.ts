import { describe, expect, it } from 'vitest';
import { rowEdges, type Fragment } from '.';

// Two parts on one row (x 0–100 and 110–160), and a third that wraps: 40 px at the end of row 0, 60 px on row 1.
const fragments: Fragment[] = [
  { part: 0, row: 0, x: 0, w: 100, from: 0, share: 1 },
  { part: 1, row: 0, x: 110, w: 50, from: 0, share: 1 },
  { part: 2, row: 0, x: 170, w: 40, from: 0, share: 0.4 },
  { part: 2, row: 1, x: 0, w: 60, from: 0.4, share: 0.6 },
];

describe('row edges', () => {
  it.each([
    { name: 'nothing sung', fills: [0, 0, 0], edges: [{ kind: 'none' }, { kind: 'none' }] },
    { name: 'the first part half way, on a whole pixel', fills: [0.503, 0, 0], edges: [{ kind: 'at', x: 50 }, { kind: 'none' }] },
    { name: 'a full part before an unstarted one ends at its right edge', fills: [1, 0, 0], edges: [{ kind: 'at', x: 100 }, { kind: 'none' }] },
    { name: 'a wrapping part fills its first piece first', fills: [1, 1, 0.2], edges: [{ kind: 'at', x: 190 }, { kind: 'none' }] },
    { name: 'and its second piece once the first is full', fills: [1, 1, 0.7], edges: [{ kind: 'all' }, { kind: 'at', x: 30 }] },
    { name: 'everything sung', fills: [1, 1, 1], edges: [{ kind: 'all' }, { kind: 'all' }] },
  ])('$name', ({ fills, edges }) => {
    expect(rowEdges(fragments, fills, 2)).toEqual(edges);
  });

  it('a row without pieces is unsung', () => {
    expect(rowEdges([], [], 1)).toEqual([{ kind: 'none' }]);
  });
});
