import { describe, expect, it } from 'vitest';
import { layBands } from '.';

/** A row of a ruby part (x 0–60, its reading listed apart by getClientRects) and a plain part (x 60–100). */
function rowWithReading() {
  const layers = document.createElement('div');
  const source = document.createElement('div');
  source.getBoundingClientRect = () => new DOMRect(0, 0, 100, 40);
  const ruby = document.createElement('ruby');
  ruby.dataset.seg = '0';
  ruby.append('目覚', Object.assign(document.createElement('rt'), { textContent: 'めざ' }));
  ruby.getBoundingClientRect = () => new DOMRect(0, 0, 60, 40);
  ruby.getClientRects = () => [new DOMRect(0, 10, 60, 30), new DOMRect(15, 0, 30, 10)] as unknown as DOMRectList;
  const plain = document.createElement('span');
  plain.dataset.seg = '1';
  plain.textContent = 'まし';
  plain.getClientRects = () => [new DOMRect(60, 10, 40, 30)] as unknown as DOMRectList;
  source.append(ruby, plain);
  return { source, layers };
}

/** One row of plain parts laid side by side, each `widths[i]` wide, from x 0. */
function rowOfParts(widths: number[]) {
  const layers = document.createElement('div');
  const source = document.createElement('div');
  const total = widths.reduce((a, b) => a + b, 0);
  source.getBoundingClientRect = () => new DOMRect(0, 0, total, 40);
  let x = 0;
  for (const [i, w] of widths.entries()) {
    const part = document.createElement('span');
    part.dataset.seg = String(i);
    part.textContent = `part ${i}`;
    const at = x;
    part.getClientRects = () => [new DOMRect(at, 10, w, 30)] as unknown as DOMRectList;
    source.append(part);
    x += w;
  }
  return { source, layers };
}

const translateX = (el: HTMLElement) => parseFloat(/-?[\d.]+/.exec(el.style.transform)?.[0] ?? '0');

/** Where the sung copies show over the row's bands (`from`…`to`, layer pixels; beyond them there is no text). */
function sungSpans(layers: HTMLElement, [rowFrom, rowTo]: [number, number]): [number, number][] {
  return [...layers.querySelectorAll<HTMLElement>('.fill-sung')]
    .map((band): [number, number] => {
      const from = parseFloat(band.style.left) + translateX(band);
      return [Math.max(rowFrom, from), Math.min(rowTo, from + parseFloat(band.style.width))];
    })
    .filter(([from, to]) => to > from)
    .sort((a, b) => a[0] - b[0]);
}

const sungWidths = (layers: HTMLElement) =>
  [...layers.querySelectorAll<HTMLElement>('.fill-sung')].map(
    (b) => parseFloat(b.style.width) + parseFloat(/-?[\d.]+/.exec(b.style.transform)![0]),
  );

describe('fill bands', () => {
  it('take a ruby as one piece, its reading inside it', () => {
    const { source, layers } = rowWithReading();
    const bands = layBands(source, layers, 1);
    expect(bands.parts.map((p) => p.box)).toEqual([{ x: 0, w: 60 }, { x: 60, w: 40 }]);
    bands.draw([1, 0]);
    // bands start 0.6 em (10 px) left of the row: the sung copy ends at the ruby's right edge
    expect(sungWidths(layers)).toEqual([70]);
    bands.remove();
    expect(layers.children).toHaveLength(0);
  });

  // Bands start 0.6 em (10 px) left of the row and end 10 px right of it; the parts are 40, 60 and 50 px wide.
  it.each([
    { fills: [0, 0, 0], sung: [] },
    { fills: [1, 0.5, 0], sung: [[-10, 70]] },
    { fills: [1, 1, 0], sung: [[-10, 100]] },
    { fills: [1, 1, 1], sung: [[-10, 160]] },
  ])('show the sung copy only from the left of the row up to the edge ($fills)', ({ fills, sung }) => {
    const { source, layers } = rowOfParts([40, 60, 50]);
    const bands = layBands(source, layers, 1);
    bands.draw(fills);
    expect(sungSpans(layers, [-10, 160])).toEqual(sung);
    bands.remove();
    expect(layers.children).toHaveLength(0);
  });
});
