import type { PartBox } from '../lyrics';
import type { Fragment } from './rowEdges';

/** A drawn part of the filling line, found by `data-seg` and filled by its share (`data-ps`, `data-pl`). */
export interface BandPart {
  el: HTMLElement;
  seg: number;
  ps: number;
  pl: number;
  /** Its laid-out width as one run in device pixels (all its pieces), or null when it is not laid out. */
  box: PartBox | null;
}

/** A visual row's band: where its layers clip, in whole device pixels of the viewport. */
export interface RowBand {
  top: number;
  bottom: number;
}

/** How a drawn line lies on the page: its parts, their pieces per visual row and the bands around the rows. */
export interface RowLayout {
  parts: BandPart[];
  fragments: Fragment[];
  rows: RowBand[];
  /** The bands' left and right edges, whole device pixels of the viewport. */
  left: number;
  right: number;
  /** The source's box and the layer host's origin, CSS pixels of the viewport. */
  at: DOMRect;
  origin: DOMRect;
}

/** Room around the text (shadows, readings, overhangs) inside a row's band, in em of the source. */
const BAND_PAD_EM = 0.6;

/**
 * Measures a line as the fill cuts it: each part's pieces per visual row (a ruby is one piece, its reading inside
 * it), and per row a band from the text's left to its right with room for shadows and readings, the bands of
 * neighbouring rows meeting half way between them.
 */
export function measureRows(source: HTMLElement, layers: HTMLElement, ratio: number): RowLayout {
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
  const bands = rows.map((row, i) => ({
    top: Math.floor((i === 0 ? Math.min(at.top, row.top) - pad : (rows[i - 1].bottom + row.top) / 2) * ratio),
    bottom: Math.ceil((i === rows.length - 1 ? Math.max(at.bottom, row.bottom) + pad : (row.bottom + rows[i + 1].top) / 2) * ratio),
  }));
  return { parts, fragments, rows: bands, left, right, at, origin };
}

/** A copy of the line's text for a fill layer: laid out at the source's size, placed by its owner. */
export function lineCopy(source: HTMLElement, at: DOMRect): HTMLElement {
  const copy = source.cloneNode(true) as HTMLElement;
  copy.classList.add('fill-copy');
  copy.removeAttribute('data-testid');
  Object.assign(copy.style, { position: 'absolute', margin: '0', boxSizing: 'border-box', width: `${at.width}px`, height: `${at.height}px` });
  return copy;
}
