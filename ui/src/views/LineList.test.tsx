import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildTimedLines, mergeAnalysis, parseLrc } from '../lyrics';
import { DEMO_LRC } from '../player';
import { DEMO_ANALYSIS, TipStore } from '../study';
import { createFillEngine, MAX_LINE_PARTS } from '../fill';
import { LineList } from './LineList';

const lines = mergeAnalysis(buildTimedLines(parseLrc(DEMO_LRC).lines), DEMO_ANALYSIS);

function renderList() {
  const seeks: number[] = [];
  const view = render(<LineList lines={lines} lang="ja" time={() => 0} onSeek={(start) => seeks.push(start)} />);
  const piece = (line: number, ti: number) =>
    view.container.querySelector<HTMLElement>(`.line[data-line="${line}"] .tok[data-ti="${ti}"]`)!;
  return { ...view, seeks, piece };
}

describe('the analysed lines of the stage', () => {
  beforeEach(() => TipStore.getState().close());
  afterEach(cleanup);

  it('draws readings over their base parts and the marks of the spans, blanks and symbols as plain text', () => {
    const { container, piece } = renderList();
    const mezamashi = piece(0, 0);
    expect(mezamashi.querySelector('ruby')?.firstChild?.textContent).toBe('目覚');
    expect(mezamashi.querySelector('rt')?.textContent).toBe('めざ');
    expect(mezamashi.textContent).toBe('目覚めざまし');
    // Reading parts fill with their base: the ruby carries the fill of its part.
    expect(mezamashi.querySelector('ruby')?.classList.contains('fill')).toBe(true);
    expect(piece(0, 2).querySelector('rt')?.textContent).toBe('な');
    expect(piece(0, 2).className).toBe('tok mark-g');
    expect(piece(0, 3).className).toBe('tok mark-g');
    expect(piece(1, 0).className).toBe('tok mark-f');
    expect(container.querySelectorAll('.line[data-line="3"] .tok')).toHaveLength(7);
    expect(container.querySelector('.line[data-line="0"] .row-tr')?.textContent).toBe('即使鬧鐘響了，夢境還沒結束');
  });

  it('opens a tip on pointing, highlights the pieces sharing a span, and closes it on leaving', () => {
    const { piece } = renderList();
    fireEvent.mouseOver(piece(0, 2));
    expect(TipStore.getState().tip).toMatchObject({ tok: { t: '鳴って' }, pinned: false, spans: [{ label: '〜て（も）' }] });
    expect(piece(0, 2).classList.contains('hl')).toBe(true);
    expect(piece(0, 3).classList.contains('hl')).toBe(true);
    expect(piece(0, 0).classList.contains('hl')).toBe(false);
    // Moving onto a part of the same piece keeps it.
    fireEvent.mouseOut(piece(0, 2), { relatedTarget: piece(0, 2).querySelector('rt') });
    expect(TipStore.getState().tip).not.toBeNull();
    fireEvent.mouseOut(piece(0, 2), { relatedTarget: document.body });
    expect(TipStore.getState().tip).toBeNull();
    expect(piece(0, 3).classList.contains('hl')).toBe(false);
  });

  it('pins a tip on a click without seeking; a click on a line while a tip is pinned does not seek', () => {
    const { piece, seeks, container } = renderList();
    fireEvent.click(piece(0, 6));
    expect(TipStore.getState().tip).toMatchObject({ tok: { t: '夢' }, pinned: true });
    // Pointing at another word leaves the pinned tip alone.
    fireEvent.mouseOver(piece(0, 0));
    expect(TipStore.getState().tip?.tok.t).toBe('夢');
    fireEvent.click(container.querySelector('.line[data-line="2"] .row-tr')!);
    expect(TipStore.getState().tip).toBeNull();
    expect(seeks).toEqual([]);
    fireEvent.click(container.querySelector('.line[data-line="2"] .row-tr')!);
    expect(seeks).toEqual([lines[2].start]);
    // A second click on the pinned word closes it.
    fireEvent.click(piece(0, 6));
    fireEvent.click(piece(0, 6));
    expect(TipStore.getState().tip).toBeNull();
  });

  it('closes an unpinned tip when the song moves on to the next line, and keeps a pinned one', async () => {
    let now = 0;
    let clockChanged = () => undefined as void;
    const engine = createFillEngine({
      running: () => false,
      watchClock: (onChange: () => void) => ((clockChanged = onChange), () => undefined),
    });
    const props = { lines, lang: 'ja', time: () => now, onSeek: () => undefined, engine };
    const view = render(<LineList {...props} />);
    const piece = (line: number, ti: number) =>
      view.container.querySelector<HTMLElement>(`.line[data-line="${line}"] .tok[data-ti="${ti}"]`)!;
    const moveTo = async (line: number) => {
      now = lines[line].start + 0.2;
      act(() => clockChanged());
      await vi.waitFor(() => expect(view.container.querySelector('.line.current')?.getAttribute('data-line')).toBe(String(line)));
    };
    await moveTo(0);
    fireEvent.mouseOver(piece(0, 2));
    expect(TipStore.getState().tip?.pinned).toBe(false);
    await moveTo(1);
    expect(TipStore.getState().tip).toBeNull();
    fireEvent.click(piece(0, 6));
    await moveTo(2);
    expect(TipStore.getState().tip).toMatchObject({ tok: { t: '夢' }, pinned: true });
  });

  it('closes any tip when the shown lines are replaced', () => {
    const { piece, rerender } = renderList();
    fireEvent.click(piece(0, 6));
    act(() => rerender(<LineList lines={lines.slice(0, 4)} lang="ja" time={() => 0} onSeek={() => undefined} />));
    expect(TipStore.getState().tip).toBeNull();
  });
});

describe('a line of 20,000 word times on the stage', () => {
  afterEach(cleanup);
  const wordTags = (count: number) =>
    `[00:00.00]${Array.from({ length: count }, (_, i) => `<${Math.floor(i / 6000)}:${String(Math.floor(i / 100) % 60).padStart(2, '0')}.${String(i % 100).padStart(2, '0')}>a `).join('')}`;
  const long = buildTimedLines(parseLrc(wordTags(20_000)).lines);

  it('builds a bounded number of parts, and the drawn line at a moment holds the word sung then', async () => {
    let now = 0;
    let clockChanged = () => undefined as void;
    const engine = createFillEngine({
      running: () => false,
      watchClock: (onChange: () => void) => ((clockChanged = onChange), () => undefined),
    });
    expect(long).toHaveLength(1);
    expect(long[0].segs).toHaveLength(20_000);
    const view = render(<LineList lines={long} lang="en" time={() => now} onSeek={() => undefined} engine={engine} />);
    const parts = () => view.container.querySelectorAll('[data-seg]').length;
    // The current row and its neighbours have parts; the other rows of the window are drawn as their text.
    expect(parts()).toBeLessThanOrEqual(3 * MAX_LINE_PARTS);

    // 123.455 s in: word 12,345 is being sung.
    now = 123.455;
    act(() => clockChanged());
    await vi.waitFor(() => expect(view.container.querySelector('.line.current')).not.toBeNull());
    const current = view.container.querySelector<HTMLElement>('.line.current')!;
    const drawnParts = [...current.querySelectorAll<HTMLElement>('[data-seg]')];
    expect(drawnParts.length).toBeLessThanOrEqual(MAX_LINE_PARTS);
    // 20,000 words make rows of MAX_LINE_PARTS (the last one shorter).
    const first = Number(current.dataset.line) * MAX_LINE_PARTS;
    const sung = long[0].segs[12_345];
    expect(first).toBeLessThanOrEqual(12_345);
    expect(first + drawnParts.length).toBeGreaterThan(12_345);
    // The part the fill finds by its segment index is that word.
    expect(drawnParts[12_345 - first].textContent).toBe(sung.text);
    expect(drawnParts[12_345 - first].dataset.seg).toBe(String(12_345 - first));
    expect(parts()).toBeLessThanOrEqual(3 * MAX_LINE_PARTS);
    expect(view.container.querySelector('.lines')?.textContent).toContain('a a a');
  });
});
