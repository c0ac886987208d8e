import type { NowPlayingTrack } from './report';

/** A playing Spotify track for tests; `over` replaces single fields. Test-only, so it stays out of index.ts. */
export function testTrack(over: Partial<NowPlayingTrack> = {}): NowPlayingTrack {
  return {
    source: 'spotify',
    title: 'Song',
    artist: 'Artist',
    album: 'Album',
    duration: 200,
    position: 10,
    playing: true,
    trackId: 'id-1',
    ...over,
  };
}
