import './fill.css';
import type { TimedLine } from '../lyrics';
import { coveringSpans, isTokenPiece, segmentParts } from '../study';
import { FillPart } from './FillPart';

/**
 * A line's segments as the fill draws them: plain text as one part each, analysed words as token pieces of
 * parts with their readings. `tips`: the stage's pieces also carry the marks of their spans and what a tip needs
 * to find them (`data-line`, `data-si`, `data-ti`, `data-spans`). `asText`: the line's text alone, no parts, for
 * a line that is not filling now and would cost many parts (a row of a split long line away from the current one).
 */
export function LineSegments({ line, index, tips = false, asText = false }: { line: TimedLine; index: number; tips?: boolean; asText?: boolean }) {
  if (asText) return <>{line.segs.map((seg) => seg.text).join('')}</>;
  return (
    <>
      {line.segs.map((seg, s) => {
        if (!isTokenPiece(seg)) {
          return (
            <span key={s} className="fill" data-seg={s} data-ps={0} data-pl={1}>
              {seg.text}
            </span>
          );
        }
        const parts = segmentParts(seg).map((part, p) => <FillPart key={p} part={part} seg={s} />);
        if (!tips) return <span key={s} className="tok">{parts}</span>;
        const marks = coveringSpans(line, seg.ti!);
        const className = ['tok', marks.phrase ? 'mark-f' : '', marks.grammar ? 'mark-g' : ''].filter(Boolean).join(' ');
        return (
          <span key={s} className={className} data-line={index} data-si={s} data-ti={seg.ti} data-spans={marks.spans.join(',')}>
            {parts}
          </span>
        );
      })}
    </>
  );
}
