/** Where synced lyrics came from. */
export type LyricsOrigin = 'lrclib' | 'import' | 'demo';

/** The lyrics envelope passed between the lookup, the cache and the views; `cut` marks a library text cut to the lyrics limits. */
export type LyricsResult =
  | { kind: 'synced'; lrc: string; origin: LyricsOrigin; ref?: number; cut?: boolean }
  | { kind: 'plain'; text: string; origin: 'lrclib'; ref?: number; cut?: boolean }
  | { kind: 'instrumental' }
  | { kind: 'none' };

export type LyricsKind = LyricsResult['kind'];

/** Whether a value read back from storage has the shape of a result. */
export function isLyricsResult(value: unknown): value is LyricsResult {
  if (typeof value !== 'object' || value === null) return false;
  const r = value as Record<string, unknown>;
  switch (r.kind) {
    case 'synced':
      return typeof r.lrc === 'string' && (r.origin === 'lrclib' || r.origin === 'import' || r.origin === 'demo');
    case 'plain':
      return typeof r.text === 'string';
    case 'instrumental':
    case 'none':
      return true;
    default:
      return false;
  }
}
