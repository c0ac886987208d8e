/** A song's lyric offset in seconds: the stored one when it is a finite number, else 0 (also without a song). */
export function songOffset(offsets: Readonly<Record<string, number>>, song: string | null): number {
  const stored = song !== null ? offsets[song] : undefined;
  return typeof stored === 'number' && Number.isFinite(stored) ? stored : 0;
}
