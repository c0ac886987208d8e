/** Which player a track comes from; "other" is any further player, followed when the user asks for it. */
export type PlayerSource = 'music' | 'spotify' | 'demo' | 'other';

export const PLAYER_SOURCES: readonly PlayerSource[] = ['music', 'spotify', 'demo', 'other'];

/** The track the host chose in one reading. */
export interface NowPlayingTrack {
  source: PlayerSource;
  title: string;
  artist: string;
  album: string;
  /** Seconds; 0 when the player reports no length. */
  duration: number;
  /** Seconds at the moment of reading. */
  position: number;
  playing: boolean;
  trackId: string;
  /** The player's own name ("Rhythmbox"); empty or absent when unknown. */
  player?: string;
  /** The player's track URL (file:// for a local file); empty or absent when unknown. */
  url?: string;
}

/** One reading of the host: the chosen track, denied sources, and whether players can be read at all. */
export interface NowPlayingReport {
  track: NowPlayingTrack | null;
  denied: PlayerSource[];
  supported: boolean;
  /** A player that plays but is not followed, by its name; reported only while no track is. */
  elsewhere?: string | null;
}

/** Payload of the "now-playing" event: the report and its wall-clock time in ms since the epoch. */
export interface NowPlayingEvent {
  report: NowPlayingReport;
  at: number;
}

function isTrack(value: unknown): value is NowPlayingTrack {
  if (typeof value !== 'object' || value === null) return false;
  const t = value as Record<string, unknown>;
  return (
    typeof t.source === 'string' &&
    typeof t.title === 'string' &&
    typeof t.artist === 'string' &&
    typeof t.album === 'string' &&
    typeof t.duration === 'number' &&
    typeof t.position === 'number' &&
    typeof t.playing === 'boolean' &&
    typeof t.trackId === 'string' &&
    (t.player === undefined || typeof t.player === 'string') &&
    (t.url === undefined || typeof t.url === 'string')
  );
}

/** Whether a value from the host has the report's shape; anything else is ignored rather than applied. */
export function isNowPlayingReport(value: unknown): value is NowPlayingReport {
  if (typeof value !== 'object' || value === null) return false;
  const r = value as Record<string, unknown>;
  return (r.track === null || isTrack(r.track)) && Array.isArray(r.denied) && typeof r.supported === 'boolean';
}

/** True when two readings name the same track in the same state: every field equal, position included. */
export function sameTrack(a: NowPlayingTrack | null, b: NowPlayingTrack | null): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  const keys = Object.keys(a) as (keyof NowPlayingTrack)[];
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}
