import { memo, useEffect, useLayoutEffect, useRef, type KeyboardEvent, type MouseEvent } from 'react';
import type { TimedLine, TimedSegment } from '../lyrics';
import { useSettings } from '../settings';
import { startLineLoop, type LineLoop } from './lineLoop';
import { songFontFamily } from '../lyrics';
import { coveringSpans, FillPart, isTokenPiece, segmentParts, tipPointer } from '../study';

export interface LineListProps {
  lines: readonly TimedLine[];
  lang: string;
  /** Display time in seconds. */
  time: () => number;
  /** Seeks for a click on the line starting at `start`. */
  onSeek: (start: number) => void;
  /** True while the display time moves. */
  running?: () => boolean;
  /** Calls back when the clock changes (seek, pause, play); returns the unsubscribe. */
  watchClock?: (onChange: () => void) => () => void;
}

/** The synced lyrics: one column per line, moved as a whole so the current line sits at 42 %. */
export function LineList({ lines, lang, time, onSeek, running, watchClock }: LineListProps) {
  const stage = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const loopRef = useRef<LineLoop | null>(null);
  // Settings that move the rows without resizing the list (row order, alignment).
  const arrangement = useSettings((s) => `${s.align} ${s.rows.map(([id]) => id).join(' ')}`);

  useEffect(() => {
    if (!stage.current || !list.current) return;
    const loop = startLineLoop({
      stage: stage.current,
      list: list.current,
      lines,
      time,
      running,
      watchClock,
      onLineChange: () => tipPointer.lineChanged(),
      fontsReady: typeof document !== 'undefined' ? (document.fonts?.ready ?? null) : null,
    });
    loopRef.current = loop;
    return () => {
      loopRef.current = null;
      loop.stop();
      tipPointer.linesReplaced();
    };
  }, [lines, time, running, watchClock]);

  useLayoutEffect(() => loopRef.current?.relayout(), [arrangement]);

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const target = event.target as HTMLElement;
    const lineEl = target.closest<HTMLElement>('.line');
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
      onScroll={keepUnscrolled}
      onMouseOver={(e) => onPointer(e, true)} onMouseOut={(e) => onPointer(e, false)}>
      <div ref={list} className="lines" lang={lang} style={{ ['--song-font' as string]: songFontFamily(lang) }} data-testid="line-list">
        {lines.map((line, i) => (
          <Line key={i} line={line} index={i} />
        ))}
      </div>
    </div>
  );
}

const Line = memo(function Line({ line, index }: { line: TimedLine; index: number }) {
  return (
    <div className="line" data-line={index} role="button" tabIndex={0} data-global-keys>
      <div className="row-orig">
        {line.segs.map((seg, s) => (
          <Segment key={s} seg={seg} s={s} line={line} lineIndex={index} />
        ))}
      </div>
      {line.tr ? <div className="row-tr">{line.tr}</div> : null}
      {line.ro ? <div className="row-rom">{line.ro}</div> : null}
    </div>
  );
});

function Segment({ seg, s, line, lineIndex }: { seg: TimedSegment; s: number; line: TimedLine; lineIndex: number }) {
  const parts = segmentParts(seg);
  if (!isTokenPiece(seg)) {
    return (
      <span className="fill" data-seg={s} data-ps={0} data-pl={1}>
        {seg.text}
      </span>
    );
  }
  const marks = coveringSpans(line, seg.ti!);
  const className = ['tok', marks.phrase ? 'mark-f' : '', marks.grammar ? 'mark-g' : ''].filter(Boolean).join(' ');
  return (
    <span className={className} data-line={lineIndex} data-si={s} data-ti={seg.ti} data-spans={marks.spans.join(',')}>
      {parts.map((part, p) => <FillPart key={p} part={part} seg={s} />)}
    </span>
  );
}
