import { memo, useEffect, useLayoutEffect, useRef, useState, type FocusEvent, type KeyboardEvent, type MouseEvent } from 'react';
import { flushSync } from 'react-dom';
import type { TimedLine } from '../lyrics';
import { songFontFamily } from '../lyrics';
import { useSettings } from '../settings';
import { softwareRendering } from '../bridge';
import { documentFillEngine, isSplitRow, LineSegments, splitLongLines, type FillEngine } from '../fill';
import { tipPointer } from '../study';
import { lineWindow } from './lineWindow';
import { startStageLines, type StageLines } from './stageLines';

/**
 * The stage's moving fill and line change at most this many frames a second: on software rendering every frame
 * repaints and costs about the same whatever moves, so there it gets half of what a GPU gets.
 */
export const STAGE_RATE = { software: 15, gpu: 30 } as const;

export interface LineListProps {
  lines: readonly TimedLine[];
  lang: string;
  /** Display time in seconds. */
  time: () => number;
  /** Seeks for a click on the line starting at `start`. */
  onSeek: (start: number) => void;
  /** The fill engine that draws the lines (the document's own unless given). */
  engine?: FillEngine;
}

/**
 * The synced lyrics: one column of lines, moved as a whole so the current line sits at 42 %. Only a window of
 * lines around the current (and the focused) one is drawn, so a record of thousands of lines costs what a song does.
 */
export function LineList({ lines: given, lang, time, onSeek, engine: givenEngine }: LineListProps) {
  // A line too long to draw at once is drawn as several, sung in turn; the same list for the same lines.
  const lines = splitLongLines(given);
  const stage = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const layers = useRef<HTMLDivElement>(null);
  const stageLines = useRef<StageLines | null>(null);
  const current = useRef(-1);
  const focused = useRef<number | null>(null);
  // With split rows the list also follows the current line (`near`), whose neighbours alone get their parts.
  const split = lines !== given;
  const [drawn, setDrawn] = useState(() => ({ lines, near: 0, ...lineWindow(lines.length, 0, null) }));
  const shown = drawn.lines === lines ? drawn : { lines, near: 0, ...lineWindow(lines.length, 0, null) };
  // Settings that move the rows without resizing the list (row order, alignment).
  const arrangement = useSettings((s) => `${s.align} ${s.rows.map(([id]) => id).join(' ')}`);

  useEffect(() => {
    if (!stage.current || !list.current || !layers.current) return;
    current.current = -1;
    focused.current = null;
    const onLineChange = (index: number) => {
      current.current = index;
      const next = { near: split ? Math.max(index, 0) : 0, ...lineWindow(lines.length, Math.max(index, 0), focused.current) };
      setDrawnNow(next);
      tipPointer.lineChanged();
    };
    const setDrawnNow = (next: { near: number; from: number; to: number }) =>
      flushSync(() => setDrawn((was) => (sameWindow(was, lines, next) ? was : { lines, ...next })));
    const engine = givenEngine ?? documentFillEngine();
    engine.setRate(softwareRendering ? STAGE_RATE.software : STAGE_RATE.gpu);
    const started = startStageLines({
      engine,
      scriptedMotion: softwareRendering,
      stage: stage.current,
      list: list.current,
      layers: layers.current,
      lines,
      time,
      onLineChange,
      fontsReady: typeof document !== 'undefined' ? (document.fonts?.ready ?? null) : null,
    });
    stageLines.current = started;
    return () => {
      stageLines.current = null;
      started.stop();
      tipPointer.linesReplaced();
    };
  }, [lines, split, time, givenEngine]);

  useLayoutEffect(() => stageLines.current?.relayout(), [arrangement, shown.from, shown.to]);

  const lineAt = (target: EventTarget | null) => (target as HTMLElement | null)?.closest?.<HTMLElement>('.line') ?? null;

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const target = event.target as HTMLElement;
    const lineEl = lineAt(target);
    if (!lineEl) return;
    const piece = target.closest<HTMLElement>('.tok');
    if (piece) {
      tipPointer.click(piece, lines);
      return;
    }
    if (tipPointer.clickLine()) return;
    const line = lines[Number(lineEl.dataset.line)];
    if (line) onSeek(line.start);
  };

  // Lines are buttons: Enter on a focused line seeks to it, as a click does. Space and the arrows stay the
  // window's shortcuts (play/pause, seek), also right after a line was clicked.
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Enter') return;
    const lineEl = event.target as HTMLElement;
    if (!lineEl.classList?.contains('line')) return;
    event.preventDefault();
    const line = lines[Number(lineEl.dataset.line)];
    if (line) onSeek(line.start);
  };

  // Tabbing along the lines draws the ones after (or before) the focused line too.
  const onFocus = (event: FocusEvent<HTMLDivElement>) => {
    const lineEl = lineAt(event.target);
    if (!lineEl) return;
    focused.current = Number(lineEl.dataset.line);
    const next = { near: split ? Math.max(current.current, 0) : 0, ...lineWindow(lines.length, Math.max(current.current, 0), focused.current) };
    setDrawn((was) => (sameWindow(was, lines, next) ? was : { lines, ...next }));
  };

  // The list moves by a transform; a focused line must not scroll the stage underneath it.
  const keepUnscrolled = () => {
    if (stage.current && stage.current.scrollTop !== 0) stage.current.scrollTop = 0;
  };

  const onPointer = (event: MouseEvent<HTMLDivElement>, entering: boolean) => {
    const piece = (event.target as HTMLElement).closest<HTMLElement>('.tok');
    if (!piece) return;
    if (entering) tipPointer.enter(piece, lines);
    else tipPointer.leave(piece, event.relatedTarget);
  };

  return (
    <div
      ref={stage}
      className="stage-lines"
      onClick={onClick}
      onKeyDown={onKey}
      onFocus={onFocus}
      onScroll={keepUnscrolled}
      onMouseOver={(e) => onPointer(e, true)} onMouseOut={(e) => onPointer(e, false)}>
      <div ref={list} className="lines" lang={lang} style={{ ['--song-font' as string]: songFontFamily(lang) }} data-testid="line-list">
        {lines.slice(shown.from, shown.to).map((line, k) => (
          <Line key={shown.from + k} line={line} index={shown.from + k} asText={isSplitRow(line) && Math.abs(shown.from + k - shown.near) > 1} />
        ))}
        <div ref={layers} className="fill-layers" />
      </div>
    </div>
  );
}

/** Whether the drawn window `was` for `lines` is the same as `next`. */
function sameWindow(was: { lines: readonly TimedLine[]; near: number; from: number; to: number }, lines: readonly TimedLine[], next: { near: number; from: number; to: number }) {
  return was.lines === lines && was.near === next.near && was.from === next.from && was.to === next.to;
}

const Line = memo(function Line({ line, index, asText }: { line: TimedLine; index: number; asText: boolean }) {
  return (
    <div className="line" data-line={index} role="button" tabIndex={0} data-global-keys>
      <div className="row-orig">
        <LineSegments line={line} index={index} tips asText={asText} />
      </div>
      {line.tr ? <div className="row-tr">{line.tr}</div> : null}
      {line.ro ? <div className="row-rom">{line.ro}</div> : null}
    </div>
  );
});
