/** Which screen the lyrics stage shows: the first matching row of a fixed table. */

export type StageState =
  | { kind: 'empty' }
  | { kind: 'denied'; players: string[] }
  | { kind: 'idle' }
  | { kind: 'elsewhere'; player: string }
  | { kind: 'unsupported' }
  | { kind: 'preview' }
  | { kind: 'loading' }
  | { kind: 'error' }
  | { kind: 'lines' }
  | { kind: 'plain' }
  | { kind: 'instrumental' }
  | { kind: 'notFound' };

export interface StageInputs {
  probing: boolean;
  /** Song key of the current track, or null without a track. */
  songKey: string | null;
  denied: readonly string[];
  supported: boolean;
  /** A player that plays but is not followed, by its name. */
  elsewhere?: string | null;
  /** Whether every player is followed already. */
  followAll?: boolean;
  inHost: boolean;
  lyricsSong: string | null;
  lyricsStatus: 'idle' | 'loading' | 'ready' | 'error';
  resultKind: string | null;
  plain: readonly string[] | null;
  /** Lines of the shown-lyrics bundle. */
  lines: readonly unknown[] | null;
}

export function selectStageState(s: StageInputs): StageState {
  if (s.probing) return { kind: 'empty' };
  if (s.songKey === null) {
    if (s.denied.length > 0) return { kind: 'denied', players: [...s.denied] };
    if (s.supported && s.elsewhere && !s.followAll) return { kind: 'elsewhere', player: s.elsewhere };
    if (s.supported) return { kind: 'idle' };
    return { kind: s.inHost ? 'unsupported' : 'preview' };
  }
  if (s.lyricsSong !== s.songKey || s.lyricsStatus === 'loading' || s.lyricsStatus === 'idle') return { kind: 'loading' };
  if (s.lyricsStatus === 'error') return { kind: 'error' };
  if (s.resultKind === 'synced' && s.lines && s.lines.length > 0) return { kind: 'lines' };
  if (s.resultKind === 'plain' && s.plain && s.plain.length > 0) return { kind: 'plain' };
  if (s.resultKind === 'instrumental') return { kind: 'instrumental' };
  return { kind: 'notFound' };
}

/** Display names of denied players inside the message ("music" is Apple's Music app). */
export function playerName(source: string): string {
  if (source === 'music') return 'Music';
  if (source === 'spotify') return 'Spotify';
  return source;
}
