/**
 * Where lyrics came from: the library, an import, the demo, the song file's tags, the .lrc beside the song,
 * the user's lyrics folder, a timing the user made by tapping along.
 */
export type LyricsOrigin = 'lrclib' | 'import' | 'demo' | 'file' | 'beside' | 'folder' | 'made';

/** Origins of plain lyrics: the library and the user's own files. */
export type PlainOrigin = Extract<LyricsOrigin, 'lrclib' | 'file' | 'beside' | 'folder'>;

export const LYRICS_ORIGINS: readonly LyricsOrigin[] = ['lrclib', 'import', 'demo', 'file', 'beside', 'folder', 'made'];

/**
 * The lyrics envelope passed between the lookup, the cache and the views; `ref` is a library record's id,
 * `cut` marks a library text cut to the lyrics limits.
 */
export type LyricsResult =
  | { kind: 'synced'; lrc: string; origin: LyricsOrigin; ref?: number; cut?: boolean }
  | { kind: 'plain'; text: string; origin: PlainOrigin; ref?: number; cut?: boolean }
  | { kind: 'instrumental' }
  | { kind: 'none' };

export type LyricsKind = LyricsResult['kind'];

/** Whether a value read back from storage has the shape of a result. */
export function isLyricsResult(value: unknown): value is LyricsResult {
  if (typeof value !== 'object' || value === null) return false;
  const r = value as Record<string, unknown>;
  switch (r.kind) {
    case 'synced':
      return typeof r.lrc === 'string' && (LYRICS_ORIGINS as readonly unknown[]).includes(r.origin);
    case 'plain':
      return typeof r.text === 'string';
    case 'instrumental':
    case 'none':
      return true;
    default:
      return false;
  }
}
