import { paletteFor, withAlpha, type CustomColours, type ThemeName } from '../settings';
import type { OverlayPrefsRecord } from './prefs';

export type OverlayRow =
  | { kind: 'lyric'; line: number; current: boolean }
  | { kind: 'tr'; line: number }
  | { kind: 'next'; line: number };

/**
 * The rows of the lyric box for the current index (-1 before the first line: the first line, unfilled).
 * One-line mode: the current line, its translation, the next line's text. Two-line mode: even lines on top,
 * odd lines below; the row of the current line fills and the other holds the line after it.
 */
export function overlayRows(
  count: number,
  index: number,
  prefs: Pick<OverlayPrefsRecord, 'showTr' | 'showNext' | 'twoLine'>,
  hasTr: (line: number) => boolean = () => true,
): OverlayRow[] {
  if (count === 0) return [];
  const current = Math.min(Math.max(index, 0), count - 1);
  if (prefs.twoLine) {
    const top = current % 2 === 0 ? current : current + 1;
    const bottom = current % 2 === 1 ? current : current + 1;
    return [top, bottom]
      .filter((line) => line < count)
      .map((line) => ({ kind: 'lyric' as const, line, current: line === current }));
  }
  const rows: OverlayRow[] = [{ kind: 'lyric', line: current, current: true }];
  if (prefs.showTr && hasTr(current)) rows.push({ kind: 'tr', line: current });
  if (prefs.showNext && current + 1 < count) rows.push({ kind: 'next', line: current + 1 });
  return rows;
}

/** The box's colour variables for a backing. */
export function overlayColours(base: 'black' | 'theme', alpha: number, theme: ThemeName, custom: CustomColours): Record<string, string> {
  const palette = paletteFor(theme, custom);
  const a = String(Math.round(alpha) / 100);
  if (base === 'black') {
    return {
      '--ov-bg': `rgba(0,0,0,${a})`,
      '--ov-text': '#F4F4F5',
      '--ov-muted': 'rgba(244,244,245,.72)',
      '--ov-unsung': 'rgba(244,244,245,.55)',
      '--ov-sung': palette.sungOnBlack,
      '--ov-shadow': 'rgba(0,0,0,.7)',
    };
  }
  return {
    '--ov-bg': withAlpha(palette.bg, Math.round(alpha) / 100),
    '--ov-text': palette.text,
    '--ov-muted': palette.muted,
    '--ov-unsung': palette.unsung,
    '--ov-sung': palette.sung,
    '--ov-shadow': palette.dark ? 'rgba(0,0,0,.6)' : 'rgba(255,255,255,.8)',
  };
}
