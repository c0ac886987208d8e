import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { callHost, listenEvent, type CantoraIpc, type HostEvent } from '../bridge';
import type { NowPlayingReport, NowPlayingTrack } from './report';
import { createPlayerStore, type PlayerEnvironment, type SimulatedPlayer } from './store';
import { testTrack } from './testing';

const report = (t: NowPlayingTrack | null): NowPlayingReport => ({ track: t, denied: [], supported: true });

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(err: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** The host's IPC object as the bridge sees it; commands answer when the test says so. */
class FakeIpc implements CantoraIpc {
  label = 'main';
  runtime = 'test-host';
  calls: { name: string; args: Record<string, unknown> }[] = [];
  pending = new Map<string, Deferred<unknown>[]>();
  handlers = new Map<number, (event: HostEvent) => void>();
  private nextId = 1;

  invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ name, args });
    const d = deferred<unknown>();
    this.pending.set(name, [...(this.pending.get(name) ?? []), d]);
    return d.promise;
  }
  listen(_event: string, handler: (event: HostEvent) => void): number {
    const id = this.nextId++;
    this.handlers.set(id, handler);
    return id;
  }
  unlisten(id: number): void {
    this.handlers.delete(id);
  }
  emit(): void {}

  answer(name: string, value: unknown): void {
    this.pending.get(name)?.shift()?.resolve(value);
  }
  fail(name: string, text: string): void {
    this.pending.get(name)?.shift()?.reject(text);
  }
  dispatch(payload: unknown): void {
    for (const h of this.handlers.values()) h({ event: 'now-playing', payload });
  }
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let ipc: FakeIpc;
let now: number;
let wall: number;
let timers: { fn: () => void; ms: number }[];

function environment(inHost: boolean, simulated: SimulatedPlayer | null = null): PlayerEnvironment {
  return {
    inHost,
    callHost,
    listenEvent,
    now: () => now,
    wallNow: () => wall,
    simulated: () => simulated,
    setInterval: (fn, ms) => timers.push({ fn, ms }),
    clearInterval: (id) => {
      timers[(id as number) - 1] = { fn: () => undefined, ms: 0 };
    },
  };
}

beforeEach(() => {
  ipc = new FakeIpc();
  window.__CANTORA_IPC__ = ipc;
  now = 1000;
  wall = 1_700_000_000_000;
  timers = [];
});
afterEach(() => {
  delete window.__CANTORA_IPC__;
});

describe('player store inside the host', () => {
  it('starts probing and supported', () => {
    expect(createPlayerStore(environment(true)).getState()).toMatchObject({
      track: null,
      clock: null,
      denied: [],
      supported: true,
      probing: true,
      demo: false,
    });
  });

  it('applies a report in one update and clears the clock without a track', () => {
    const store = createPlayerStore(environment(true));
    const seen: unknown[] = [];
    store.subscribe((s) => seen.push({ track: s.track?.title, clock: s.clock?.anchorPos, probing: s.probing }));
    store.getState().applyReport({ track: testTrack({ source: 'demo' }), denied: ['music'], supported: true }, 500);
    expect(seen).toEqual([{ track: 'Song', clock: 10, probing: false }]);
    expect(store.getState()).toMatchObject({ denied: ['music'], demo: true });
    store.getState().applyReport(report(null), 600);
    expect(store.getState()).toMatchObject({ track: null, clock: null, demo: false });
  });

  it.each([
    ['nothing playing', null],
    ['a paused track', testTrack({ playing: false, position: 42 })],
  ])('a report equal to the last one with %s changes nothing and wakes no subscriber', (_name, track) => {
    const store = createPlayerStore(environment(true));
    store.getState().applyReport({ track, denied: ['music'], supported: true }, 500);
    const before = store.getState();
    let woken = 0;
    store.subscribe(() => woken++);
    const copy = track ? { ...track } : null;
    store.getState().applyReport({ track: copy, denied: ['music'], supported: true }, 2500);
    expect(woken).toBe(0);
    expect(store.getState()).toBe(before);
    store.getState().applyReport({ track: copy, denied: [], supported: true }, 4500);
    expect(woken).toBe(1);
  });

  it('follows: subscribes, asks now_playing once, applies both in arrival order', async () => {
    const store = createPlayerStore(environment(true));
    const stop = store.getState().followNowPlaying();
    await flush();
    expect(ipc.calls.map((c) => c.name)).toEqual(['now_playing']);

    // An event stamped 300 ms ago on the wall clock arrives first.
    ipc.dispatch({ report: report(testTrack({ position: 20 })), at: wall - 300 });
    expect(store.getState().clock).toMatchObject({ anchorPos: 20, anchorAt: now - 300 });
    expect(store.getState().probing).toBe(false);

    // The late initial answer is close to the running clock, so it is absorbed, not jumped to.
    now += 1000;
    ipc.answer('now_playing', report(testTrack({ position: 21.2 })));
    await flush();
    expect(store.getState().clock?.anchorPos).toBeCloseTo(21.3 + (21.2 - 21.3) / 3, 9);
    expect(store.getState().clock?.anchorAt).toBe(now);

    stop();
    expect(ipc.handlers.size).toBe(0);
    ipc.dispatch({ report: report(null), at: wall });
    expect(store.getState().track).not.toBeNull();
  });

  it('ends probing quietly when the initial request fails', async () => {
    const store = createPlayerStore(environment(true));
    store.getState().followNowPlaying();
    await flush();
    ipc.fail('now_playing', 'worker failed');
    await flush();
    expect(store.getState()).toMatchObject({ probing: false, track: null, supported: true });
  });

  it('ignores the initial answer after stop and never subscribes late', async () => {
    const store = createPlayerStore(environment(true));
    const stop = store.getState().followNowPlaying();
    stop();
    await flush();
    ipc.answer('now_playing', report(testTrack()));
    await flush();
    expect(store.getState().track).toBeNull();
    expect(ipc.handlers.size).toBe(0);
  });

  it('ignores malformed event payloads', async () => {
    const store = createPlayerStore(environment(true));
    store.getState().followNowPlaying();
    await flush();
    ipc.dispatch(null);
    ipc.dispatch({ report: { track: { title: 1 } }, at: wall });
    ipc.dispatch({ report: report(testTrack()) });
    expect(store.getState().track).toBeNull();
  });

  it('sends player commands for the track source and swallows failures', async () => {
    const store = createPlayerStore(environment(true));
    store.getState().playPause();
    expect(ipc.calls).toEqual([]);

    store.getState().applyReport(report(testTrack()), 1000);
    now = 3000;
    store.getState().playPause();
    store.getState().seek(42);
    store.getState().skip('next');
    expect(ipc.calls).toEqual([
      { name: 'player_command', args: { source: 'spotify', action: 'playpause' } },
      { name: 'player_command', args: { source: 'spotify', action: 'seek', position: 42 } },
      { name: 'player_command', args: { source: 'spotify', action: 'next' } },
    ]);
    expect(store.getState().clock).toMatchObject({ anchorPos: 42, anchorAt: 3000, playing: true });
    ipc.fail('player_command', 'unsupported');
    await flush();
  });

  it('never skips on the demo track', () => {
    const store = createPlayerStore(environment(true));
    store.getState().applyReport(report(testTrack({ source: 'demo', trackId: 'demo' })), 0);
    store.getState().skip('previous');
    expect(ipc.calls).toEqual([]);
  });

  it('sets demo at once and tells the host without waiting', () => {
    const store = createPlayerStore(environment(true));
    store.getState().setDemo(true);
    expect(store.getState().demo).toBe(true);
    expect(ipc.calls).toEqual([{ name: 'demo_set', args: { on: true } }]);
  });
});

describe('player store in the browser preview', () => {
  /** A stand-in demo player whose position the test moves by hand. */
  function simulated(): SimulatedPlayer & { position: number; playing: boolean; resets: number } {
    return {
      position: 0,
      playing: true,
      resets: 0,
      sample() {
        return testTrack({
          source: 'demo',
          trackId: 'demo',
          duration: 50,
          position: this.position,
          playing: this.playing,
        });
      },
      playPause() {
        this.playing = !this.playing;
      },
      seek(p: number) {
        this.position = p;
      },
      reset() {
        this.resets++;
        this.position = 0;
        this.playing = true;
      },
    };
  }

  it('starts unsupported, not probing, and follows the demo player every second while demo is on', () => {
    const player = simulated();
    const store = createPlayerStore(environment(false, player));
    expect(store.getState()).toMatchObject({ supported: false, probing: false });

    const stop = store.getState().followNowPlaying();
    expect(timers).toHaveLength(1);
    expect(timers[0].ms).toBe(1000);
    timers[0].fn();
    expect(store.getState().track).toBeNull();

    store.getState().setDemo(true);
    expect(player.resets).toBe(1);
    expect(store.getState()).toMatchObject({ demo: true, supported: false, track: { source: 'demo', position: 0 } });

    player.position = 7;
    now += 7000;
    timers[0].fn();
    expect(store.getState().clock).toMatchObject({ anchorPos: 7 });

    store.getState().setDemo(false);
    expect(store.getState()).toMatchObject({ demo: false, track: null, clock: null });
    stop();
    expect(ipc.calls).toEqual([]);
  });

  it('plays, pauses and seeks the simulated player', () => {
    const player = simulated();
    const store = createPlayerStore(environment(false, player));
    store.getState().setDemo(true);
    store.getState().playPause();
    expect(store.getState().track?.playing).toBe(false);
    store.getState().seek(12.5);
    expect(player.position).toBe(12.5);
    expect(store.getState().clock?.anchorPos).toBe(12.5);
  });
});
