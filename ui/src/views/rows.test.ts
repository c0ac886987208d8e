import { describe, expect, it } from 'vitest';
import { moveRow, setRowShown, type RowSetting } from './rows';

const rows: RowSetting[] = [['orig', true], ['tr', true], ['rom', false]];

describe('row moves', () => {
  it.each([
    [1, -1, ['tr', 'orig', 'rom']],
    [1, 1, ['orig', 'rom', 'tr']],
    [0, -1, ['orig', 'tr', 'rom']],
    [2, 1, ['orig', 'tr', 'rom']],
  ] as const)('moving item %i by %i gives %j', (index, dir, order) => {
    expect(moveRow(rows, index, dir).map(([id]) => id)).toEqual(order);
  });

  it('changes only the visibility of the chosen row and keeps the order', () => {
    expect(setRowShown(rows, 'rom', true)).toEqual([['orig', true], ['tr', true], ['rom', true]]);
    expect(setRowShown(rows, 'orig', false)).toEqual([['orig', false], ['tr', true], ['rom', false]]);
  });
});
