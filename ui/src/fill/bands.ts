import type { PartBox } from '../lyrics';
import { rowEdges, type Fragment, type RowEdge } from './rowEdges';

/** A drawn part of the filling line, found by `data-seg` and filled by its share (`data-ps`, `data-pl`). */
export interface BandPart {
  el: HTMLElement;
  seg: number;
  ps: number;
  pl: number;
  /** Its laid-out width as one run in device pixels (all its pieces), or null when it is not laid out. */
  box: PartBox | null;
}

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

/** Room around the text (shadows, readings, overhangs) inside a row's band, in em of the source. */
const BAND_PAD_EM = 0.6;

/**
 * Lays the fill layers of a line: for each visual row of `source`, a sung and an unsung copy of the source in
 * their own `overflow: hidden` band; moving a band by a transform while its inner copy moves back by the same
 * amount reveals the copy from the row's left edge (sung) or up to it (unsung). Only layers move per frame, so a
 * composited view repaints nothing and the outline of the text is drawn once. The source's own text is made
 * transparent while the layers lie over it (its marks and hover still draw). Bands and moves are whole device
 * pixels, so the two copies never drift apart from the text under them.
 */
export function layBands(source: HTMLElement, layers: HTMLElement, ratio: number): FillBands {
  const partEls = Array.from(source.querySelectorAll<HTMLElement>('[data-seg]'));
  const fragments: Fragment[] = [];
  // Row extents in CSS pixels (text and readings), in reading order.
  const rows: { top: number; bottom: number; mid: number }[] = [];
  const parts: BandPart[] = partEls.map((el, index) => {
    // A reading's ruby never wraps: its box is its one piece (its own rects may list base and reading apart).
    const rects = (el.tagName === 'RUBY' ? [el.getBoundingClientRect()] : Array.from(el.getClientRects())).filter((r) => r.width > 0);
    const readings = Array.from(el.querySelectorAll('rt')).flatMap((rt) => Array.from(rt.getClientRects()));
    const total = rects.reduce((sum, r) => sum + r.width, 0);
    let before = 0;
    for (const rect of rects) {
      let row = rows.length - 1;
      if (row < 0 || rect.top > rows[row].mid) {
        rows.push({ top: rect.top, bottom: rect.bottom, mid: (rect.top + rect.bottom) / 2 });
        row += 1;
      }
      const extent = rows[row];
      for (const r of [rect, ...readings]) {
        extent.top = Math.min(extent.top, r.top);
        extent.bottom = Math.max(extent.bottom, r.bottom);
      }
      fragments.push({ part: index, row, x: rect.left * ratio, w: rect.width * ratio, from: before / total, share: rect.width / total });
      before += rect.width;
    }
    return {
      el,
      seg: Number(el.dataset.seg),
      ps: Number(el.dataset.ps ?? 0),
      pl: Number(el.dataset.pl ?? 1),
      box: rects.length > 0 ? { x: rects[0].left * ratio, w: total * ratio } : null,
    };
  });

  const at = source.getBoundingClientRect();
  const origin = layers.getBoundingClientRect();
  const pad = BAND_PAD_EM * (parseFloat(getComputedStyle(source).fontSize) || 16);
  const left = Math.floor((Math.min(at.left, ...fragments.map((f) => f.x / ratio)) - pad) * ratio);
  const right = Math.ceil((Math.max(at.right, ...fragments.map((f) => (f.x + f.w) / ratio)) + pad) * ratio);
  const px = (device: number) => `${device / ratio}px`;

  const copy = source.cloneNode(true) as HTMLElement;
  copy.classList.add('fill-copy');
  copy.removeAttribute('data-testid');
  Object.assign(copy.style, { position: 'absolute', margin: '0', boxSizing: 'border-box', width: `${at.width}px`, height: `${at.height}px` });

  // Vertical bands per visual row, meeting half way between rows.
  const rowBands = rows.map((row, i) => ({
    top: Math.floor((i === 0 ? Math.min(at.top, row.top) - pad : (rows[i - 1].bottom + row.top) / 2) * ratio),
    bottom: Math.ceil((i === rows.length - 1 ? Math.max(at.bottom, row.bottom) + pad : (row.bottom + rows[i + 1].top) / 2) * ratio),
  }));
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
