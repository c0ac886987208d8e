export type { NowPlayingEvent, NowPlayingReport, NowPlayingTrack, PlayerSource } from './report';
export { PLAYER_SOURCES, isNowPlayingReport } from './report';
export { roundedDuration, songKey, trackKey } from './keys';
export type { PlaybackClock } from './clock';
export { DRIFT_TOLERANCE, clockPosition, localTimeOf, mergeSample, monotonicNow } from './clock';
export type { PlayerEnvironment, PlayerState, SimulatedPlayer, SkipAction } from './store';
export { PREVIEW_TICK_MS, createPlayerStore, defaultPlayerEnvironment, setSimulatedPlayer } from './store';
export { currentPosition, followNowPlaying, playerStore, usePlayerStore } from './player';
