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

const sungWidths = (layers: HTMLElement) =>
  [...layers.querySelectorAll<HTMLElement>('.fill-sung')].map(
    (b) => parseFloat(b.style.width) + parseFloat(/-?[\d.]+/.exec(b.style.transform)![0]),
  );

describe('fill bands', () => {
  it.each([
    { split: 'row' as const, widths: [70] },
    { split: 'part' as const, widths: [70, 0] },
  ])('take a ruby as one piece, its reading inside it ($split)', ({ split, widths }) => {
    const { source, layers } = rowWithReading();
    const bands = layBands(source, layers, 1, split);
    expect(bands.parts.map((p) => p.box)).toEqual([{ x: 0, w: 60 }, { x: 60, w: 40 }]);
    bands.draw([1, 0]);
    // bands start 0.6 em (10 px) left of the row: the sung copy ends at the ruby's right edge
    expect(sungWidths(layers)).toEqual(widths);
    bands.remove();
    expect(layers.children).toHaveLength(0);
  });
});
