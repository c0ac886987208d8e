import type { ComponentType } from 'react';

// The version row with the update control plugs in here; until then the panel shows none.
let versionRow: ComponentType | null = null;

export function setAccountVersionRow(row: ComponentType | null): void {
  versionRow = row;
}

export function accountVersionRow(): ComponentType | null {
  return versionRow;
}
