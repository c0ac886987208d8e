import type { NowPlayingTrack } from './report';

type KeyedTrack = Pick<NowPlayingTrack, 'source' | 'trackId' | 'title' | 'artist' | 'duration'>;

/** Duration rounded to whole seconds, halves up, without a decimal point. */
export function roundedDuration(duration: number): string {
  return String(Math.round(duration));
}

/** Identity of one playback: a new key starts a fresh clock. */
export function trackKey(track: KeyedTrack): string {
  return `${track.source}|${track.trackId}|${track.title}|${track.artist}|${roundedDuration(track.duration)}`;
}

/** Identity of a song across players, filing its lyrics, imports, offsets and language choice. */
export function songKey(track: Pick<NowPlayingTrack, 'title' | 'artist' | 'duration'>): string {
  return `${track.title}|${track.artist}|${roundedDuration(track.duration)}`.toLowerCase();
}
