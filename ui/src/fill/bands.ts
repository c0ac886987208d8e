import { rowEdges, type RowEdge } from './rowEdges';
import { lineCopy, measureRows, type BandPart } from './rowLayout';

export type { BandPart } from './rowLayout';

/** The fill layers laid over one line. */
export interface FillBands {
  parts: readonly BandPart[];
  /** Moves each visual row's layers to the parts' fills (0…1, one per part). */
  draw(fills: readonly number[]): void;
  /** The share of the line drawn sung, 0…1, as the layers show it (for tests and diagnostics). */
  shown(): number;
  remove(): void;
}

/** A band's span, in whole device pixels, and its two layers. */
interface BandRow {
  left: number;
  width: number;
  sung: HTMLElement;
  sungInner: HTMLElement;
  unsung: HTMLElement;
  unsungInner: HTMLElement;
  /** The sung width drawn now, device pixels. */
  drawn: number;
}

/**
 * Lays the fill layers of a line: for each visual row of `source`, a sung and an unsung copy of the source in
 * their own `overflow: hidden` band; moving a band by a transform while its inner copy moves back by the same
 * amount reveals the copy from the row's left edge (sung) or up to it (unsung). Only layers move per frame, so a
 * composited view repaints nothing and the outline of the text is drawn once. The source's own text is made
 * transparent while the layers lie over it (its marks and hover still draw). Bands and moves are whole device
 * pixels, so the two copies never drift apart from the text under them.
 */
export function layBands(source: HTMLElement, layers: HTMLElement, ratio: number): FillBands {
  const { parts, fragments, rows: rowBands, left, right, at, origin } = measureRows(source, layers, ratio);
  const px = (device: number) => `${device / ratio}px`;

  const copy = lineCopy(source, at);

  const bandRows: BandRow[] = rowBands.map(({ top, bottom }) => {
    const band = (kind: 'sung' | 'unsung') => {
      const outer = document.createElement('div');
      outer.className = `fill-band fill-${kind}`;
      outer.setAttribute('aria-hidden', 'true');
      Object.assign(outer.style, {
        left: `${left / ratio - origin.left}px`,
        top: `${top / ratio - origin.top}px`,
        width: px(right - left),
        height: px(bottom - top),
      });
      const inner = document.createElement('div');
      inner.className = 'fill-band-inner';
      const own = copy.cloneNode(true) as HTMLElement;
      own.style.left = `${at.left - left / ratio}px`;
      own.style.top = `${at.top - top / ratio}px`;
      inner.append(own);
      outer.append(inner);
      return { outer, inner };
    };
    const sung = band('sung');
    const unsung = band('unsung');
    layers.append(unsung.outer, sung.outer);
    return { left, width: right - left, sung: sung.outer, sungInner: sung.inner, unsung: unsung.outer, unsungInner: unsung.inner, drawn: -1 };
  });
  source.classList.add('fill-source');

  const move = (outer: HTMLElement, inner: HTMLElement, by: number) => {
    outer.style.transform = `translateX(${px(by)})`;
    inner.style.transform = `translateX(${px(-by)})`;
  };

  const drawRow = (row: BandRow, edge: RowEdge) => {
    const sungWidth = edge.kind === 'none' ? 0 : edge.kind === 'all' ? row.width : Math.min(row.width, Math.max(0, edge.x - row.left));
    if (sungWidth === row.drawn) return;
    row.drawn = sungWidth;
    move(row.sung, row.sungInner, sungWidth - row.width);
    move(row.unsung, row.unsungInner, sungWidth);
  };

  return {
    parts,
    draw(fills) {
      const edges = rowEdges(fragments, fills, bandRows.length);
      bandRows.forEach((row, i) => drawRow(row, edges[i]));
    },
    shown() {
      const width = bandRows.reduce((sum, row) => sum + row.width, 0);
      return width > 0 ? bandRows.reduce((sum, row) => sum + Math.max(0, row.drawn), 0) / width : 0;
    },
    remove() {
      source.classList.remove('fill-source');
      for (const row of bandRows) {
        row.sung.remove();
        row.unsung.remove();
      }
    },
  };
}
