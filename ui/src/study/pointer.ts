import type { TimedLine } from '../lyrics';
import type { TipRect, TipStore } from './tipStore';

/** The span indices a token piece carries ("data-spans", comma-separated). */
function spanIndices(piece: HTMLElement): number[] {
  const list = piece.dataset.spans ?? '';
  return list === '' ? [] : list.split(',').map(Number);
}

/** The piece's box relative to the window's frame (the `.win` container, else the viewport). */
function boxOf(piece: HTMLElement): TipRect {
  const box = piece.getBoundingClientRect();
  const frame = piece.closest('.win')?.getBoundingClientRect() ?? { left: 0, top: 0 };
  return { left: box.left - frame.left, top: box.top - frame.top, bottom: box.bottom - frame.top, width: box.width };
}

/**
 * The lyrics stage's pointer rules for word tips: pointing opens a tip and highlights the related pieces,
 * a click pins or closes it, and while a tip is pinned a click on a line only closes it.
 */
export function createTipPointer(store: TipStore) {
  let highlighted: HTMLElement[] = [];
  let entered: HTMLElement | null = null;

  const unhighlight = () => {
    for (const el of highlighted) el.classList.remove('hl');
    highlighted = [];
  };

  const tipFor = (piece: HTMLElement, lines: readonly TimedLine[], pinned: boolean) => {
    const line = lines[Number(piece.dataset.line)];
    const tok = line?.segs[Number(piece.dataset.si)]?.tok;
    if (!line || !tok) return null;
    const spans = spanIndices(piece).flatMap((i) => (line.spans?.[i] ? [line.spans[i]] : []));
    return { line, tok, spans, rect: boxOf(piece), pinned };
  };

  const pinned = () => store.getState().tip?.pinned === true;

  return {
    /** The pointer came onto a token piece (or moved between its parts). */
    enter(piece: HTMLElement, lines: readonly TimedLine[]) {
      if (entered === piece) return;
      entered = piece;
      if (pinned()) return;
      const mine = spanIndices(piece);
      const related = Array.from(piece.closest('.line')?.querySelectorAll<HTMLElement>('.tok') ?? []).filter(
        (other) => other !== piece && spanIndices(other).some((i) => mine.includes(i)),
      );
      unhighlight();
      highlighted = [piece, ...related];
      for (const el of highlighted) el.classList.add('hl');
      const tip = tipFor(piece, lines, false);
      if (tip) store.getState().show(tip);
    },
    /** The pointer left a token piece for somewhere outside it. */
    leave(piece: HTMLElement, to: EventTarget | null) {
      if (to instanceof Node && piece.contains(to)) return;
      if (entered === piece) entered = null;
      unhighlight();
      store.getState().leave();
    },
    /** A click on a token piece: pins its tip, or closes it when it is the pinned one. */
    click(piece: HTMLElement, lines: readonly TimedLine[]) {
      const tip = tipFor(piece, lines, true);
      const current = store.getState().tip;
      if (!tip || (current?.pinned && current.tok === tip.tok && current.line === tip.line)) {
        store.getState().close();
        return;
      }
      store.getState().show(tip);
    },
    /** A click elsewhere on a line: true when it only closed a pinned tip (no seek then). */
    clickLine(): boolean {
      if (!pinned()) return false;
      store.getState().close();
      return true;
    },
    /** The current line changed as the song played. */
    lineChanged() {
      store.getState().leave();
    },
    /** The shown lines were replaced. */
    linesReplaced() {
      unhighlight();
      entered = null;
      store.getState().close();
    },
  };
}

export type TipPointer = ReturnType<typeof createTipPointer>;
