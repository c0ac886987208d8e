import { createStore, type StoreApi } from 'zustand/vanilla';
import { callHost, inHost, listenEvent, type HostCall, type HostEvent, type Unlisten } from '../bridge';
import { demoPlayer } from './demoPlayer';
import { localTimeOf, mergeSample, monotonicNow, type PlaybackClock } from './clock';
import { isNowPlayingReport, sameTrack, type NowPlayingEvent, type NowPlayingReport, type NowPlayingTrack, type PlayerSource } from './report';

/** The browser preview's stand-in player for the demo song. */
export interface SimulatedPlayer {
  sample(): NowPlayingTrack;
  playPause(): void;
  seek(position: number): void;
  reset(): void;
}

export type SkipAction = 'next' | 'previous';

export interface PlayerState {
  track: NowPlayingTrack | null;
  /** Null exactly when `track` is null. */
  clock: PlaybackClock | null;
  denied: PlayerSource[];
  supported: boolean;
  /** A player that plays but is not followed, by its name. */
  elsewhere: string | null;
  /** True until the first report (or the initial request fails). */
  probing: boolean;
  demo: boolean;

  /** Applies a report sampled at local time t (ms) in one update. */
  applyReport(report: NowPlayingReport, t: number): void;
  setDemo(on: boolean): void;
  playPause(): void;
  /** Moves the clock at once, then asks the player; callers limit the position. */
  seek(position: number): void;
  skip(action: SkipAction): void;
  /** Starts following the host (or the simulated demo player); returns the stop function. */
  followNowPlaying(): () => void;
}

/** What the store needs from its surroundings; tests pass their own. */
export interface PlayerEnvironment {
  inHost: boolean;
  callHost: HostCall;
  listenEvent: <T>(name: string, handler: (event: HostEvent<T>) => void) => Promise<Unlisten>;
  /** Local monotonic clock, ms. */
  now: () => number;
  /** Wall clock, ms since the epoch. */
  wallNow: () => number;
  /** The simulated demo player of the browser preview, once one is installed. */
  simulated: () => SimulatedPlayer | null;
  setInterval: (fn: () => void, ms: number) => unknown;
  clearInterval: (id: unknown) => void;
}

/** How often the browser preview samples the simulated demo player. */
export const PREVIEW_TICK_MS = 1000;

let installedPlayer: SimulatedPlayer | null = demoPlayer;

/** Replaces the browser preview's simulated player (the built-in demo player unless changed). */
export function setSimulatedPlayer(player: SimulatedPlayer | null): void {
  installedPlayer = player;
}

export function defaultPlayerEnvironment(): PlayerEnvironment {
  return {
    inHost,
    callHost,
    listenEvent,
    now: monotonicNow,
    wallNow: () => Date.now(),
    simulated: () => installedPlayer,
    setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
    clearInterval: (id) => globalThis.clearInterval(id as ReturnType<typeof globalThis.setInterval>),
  };
}

function sameList<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((item, i) => item === b[i]);
}

function ignore(): void {
  // The next report shows what really happened.
}

export function createPlayerStore(env: PlayerEnvironment = defaultPlayerEnvironment()): StoreApi<PlayerState> {
  return createStore<PlayerState>()((set, get) => {
    const simulatedReport = (on: boolean): NowPlayingReport => ({
      track: on ? (env.simulated()?.sample() ?? null) : null,
      denied: [],
      supported: false,
    });

    const command = (source: PlayerSource, action: string, position?: number) => {
      void env.callHost('player_command', position === undefined ? { source, action } : { source, action, position }).catch(ignore);
    };

    return {
      track: null,
      clock: null,
      denied: [],
      supported: env.inHost,
      elsewhere: null,
      probing: env.inHost,
      demo: false,

      // A report equal to the last one keeps every object as it was and changes nothing: no subscriber runs.
      applyReport(report, t) {
        const was = get();
        const track = sameTrack(was.track, report.track) ? was.track : report.track;
        const next = {
          track,
          clock: report.track ? mergeSample(was.clock, report.track, t) : null,
          denied: sameList(was.denied, report.denied) ? was.denied : report.denied,
          supported: report.supported,
          elsewhere: typeof report.elsewhere === 'string' && report.elsewhere !== '' ? report.elsewhere : null,
          probing: false,
          demo: track?.source === 'demo',
        };
        if ((Object.keys(next) as (keyof typeof next)[]).every((key) => next[key] === was[key])) return;
        set(next);
      },

      setDemo(on) {
        set({ demo: on });
        if (env.inHost) {
          void env.callHost('demo_set', { on }).catch(ignore);
          return;
        }
        if (on) env.simulated()?.reset();
        get().applyReport(simulatedReport(on), env.now());
      },

      playPause() {
        const { track } = get();
        if (!track) return;
        if (env.inHost) {
          command(track.source, 'playpause');
          return;
        }
        const player = env.simulated();
        if (!player) return;
        player.playPause();
        get().applyReport(simulatedReport(true), env.now());
      },

      seek(position) {
        const { track, clock } = get();
        if (!track) return;
        if (clock) set({ clock: { ...clock, anchorPos: position, anchorAt: env.now() } });
        if (env.inHost) command(track.source, 'seek', position);
        else env.simulated()?.seek(position);
      },

      skip(action) {
        const { track } = get();
        if (!track || track.source === 'demo') return;
        command(track.source, action);
      },

      followNowPlaying() {
        if (!env.inHost) {
          set({ probing: false });
          const timer = env.setInterval(() => {
            if (get().demo) get().applyReport(simulatedReport(true), env.now());
          }, PREVIEW_TICK_MS);
          return () => env.clearInterval(timer);
        }

        let active = true;
        let unlisten: Unlisten | null = null;
        env
          .listenEvent<NowPlayingEvent>('now-playing', (event) => {
            const payload = event.payload;
            if (!active || !payload || !isNowPlayingReport(payload.report) || typeof payload.at !== 'number') return;
            get().applyReport(payload.report, localTimeOf(payload.at, env.now(), env.wallNow()));
          })
          .then(
            (stop) => {
              if (active) unlisten = stop;
              else stop();
            },
            ignore,
          );
        env.callHost('now_playing').then(
          (report) => {
            if (!active) return;
            if (isNowPlayingReport(report)) get().applyReport(report, env.now());
            else set({ probing: false });
          },
          () => set({ probing: false }),
        );
        return () => {
          active = false;
          unlisten?.();
          unlisten = null;
        };
      },
    };
  });
}
