import { FRAME_MS } from '../bridge';
import { CURRENT_LINE_LEAD, findCurrentLine, nextFillChange, partFill, type TimedLine, type TimedSegment } from '../lyrics';
import type { FillDrawer, FillEngine, FillWait } from './engine';
import { layBands, type BandPart, type FillBands } from './bands';

/**
 * A line (or a word step) is drawn this long before its moment: what a frame draws reaches the screen about a
 * frame later (15 ms measured on software GL from the document's change to the screen's), and asking half a
 * frame earlier still puts the change on the frame nearest its moment rather than the first one after it.
 */
export const LINE_CHANGE_LEAD = (FRAME_MS + FRAME_MS / 2) / 1000;

/** How a line fills: smoothly, or one step per word at each word's own time. */
export type FillStyle = 'smooth' | 'word';

/** Where the current line's text is drawn and where its fill layers go. */
export interface LineTarget {
  source: HTMLElement;
  layers: HTMLElement;
}

export interface LineFillOptions {
  lines: readonly TimedLine[];
  /** Display time in seconds (position plus the song's offset). */
  time: () => number;
  /** The current line is another one (−1: before the first); the view shows it before this returns. */
  onIndex: (index: number) => void;
  /** The current line's text and layer host as drawn now, or null when it is not drawn. */
  target: (index: number) => LineTarget | null;
  fillStyle?: () => FillStyle;
  /** Device pixels per CSS pixel. */
  pixelRatio?: () => number;
}

export interface LineFill {
  /** The current line's layout changed (size, rows, fonts): lays its layers anew and draws now. */
  relayout(): void;
  /** The current line index as last drawn (−2 before the first draw). */
  index(): number;
  /** The share of the current line drawn sung (0…1). */
  shown(): number;
  stop(): void;
}

/** A part's fill at display time t, and when it next changes. */
function partState(seg: TimedSegment, part: BandPart, style: FillStyle, t: number): { fill: number; wait: FillWait } {
  if (style === 'word') {
    const step = seg.a - LINE_CHANGE_LEAD;
    const started = t >= step;
    return { fill: started ? 1 : 0, wait: { move: Infinity, due: started ? Infinity : step } };
  }
  return { fill: partFill(seg, part.ps, part.pl, part.box, t), wait: { move: nextFillChange(seg, part.ps, part.pl, part.box, t), due: Infinity } };
}

/**
 * The fill of the current line, as a drawer of the engine: finds the current line (0.15 s before its start),
 * lets the view show it, lays the fill layers over its text once per change, and per frame moves them to each
 * part's fill; it asks for the next frame only when an edge moves a device pixel or the next line is due.
 */
export function startLineFill(engine: FillEngine, options: LineFillOptions): LineFill {
  const { lines, time } = options;
  const fillStyle = options.fillStyle ?? (() => 'smooth');
  const pixelRatio = options.pixelRatio ?? (() => (typeof window !== 'undefined' ? window.devicePixelRatio || 1 : 1));
  let current = -2;
  let bands: FillBands | null = null;
  let stale = true;

  const lay = () => {
    bands?.remove();
    bands = null;
    stale = false;
    const target = current >= 0 ? options.target(current) : null;
    if (target) bands = layBands(target.source, target.layers, pixelRatio());
  };

  const draw = (): FillWait => {
    const t = time();
    const index = findCurrentLine(lines, t + LINE_CHANGE_LEAD);
    if (index !== current) {
      bands?.remove();
      bands = null;
      current = index;
      options.onIndex(index);
      stale = true;
    }
    if (stale) lay();
    const nextLine = current + 1 < lines.length ? lines[current + 1].start - CURRENT_LINE_LEAD - LINE_CHANGE_LEAD : Infinity;
    let move = Infinity;
    let due = nextLine;
    const line = lines[current];
    if (bands && line) {
      const style = fillStyle();
      const fills = bands.parts.map((part) => {
        const seg = line.segs[part.seg];
        if (!seg) return 0;
        const state = partState(seg, part, style, t);
        move = Math.min(move, state.wait.move);
        due = Math.min(due, state.wait.due);
        return state.fill;
      });
      bands.draw(fills);
    }
    return { move: (move - t) * 1000, due: (due - t) * 1000 };
  };

  const drawer: FillDrawer = { draw };
  const remove = engine.add(drawer);
  return {
    relayout() {
      if (current === -2) return;
      stale = true;
      draw();
      engine.wake();
    },
    index: () => current,
    shown: () => bands?.shown() ?? 0,
    stop() {
      remove();
      bands?.remove();
      bands = null;
    },
  };
}
