import type { SegmentPart } from '../study';

/** One fill part of segment `seg`: its text, with its reading above it when it has one. The line loop finds
 * parts by `data-seg` and fills them by their share (`data-ps`, `data-pl`). */
export function FillPart({ part, seg }: { part: SegmentPart; seg: number }) {
  return part.ruby ? (
    <ruby className="fill" data-seg={seg} data-ps={part.ps} data-pl={part.pl}>
      {part.text}
      <rt>{part.ruby}</rt>
    </ruby>
  ) : (
    <span className="fill" data-seg={seg} data-ps={part.ps} data-pl={part.pl}>
      {part.text}
    </span>
  );
}
