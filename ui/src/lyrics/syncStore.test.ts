import { beforeEach, describe, expect, it } from 'vitest';
import { songKey, type NowPlayingTrack } from '../player';
import { testTrack } from '../player/testing';
import { SYNC_DRAFTS_KEY, SyncDrafts } from './syncDrafts';
import { createSyncStore, type SyncDependencies } from './syncStore';
import type { KeyValueStorage } from './storedMaps';

const PLAIN = 'First line\n\nSecond line\nThird line';

/** What the store did to the player and the lyrics, with a clock the test sets. */
class World {
  data = new Map<string, string>();
  storage: KeyValueStorage = {
    getItem: (key) => this.data.get(key) ?? null,
    setItem: (key, value) => void this.data.set(key, value),
  };
  position = 0;
  reaction = 150;
  seeks: number[] = [];
  kept: { song: string; lrc: string }[] = [];

  deps(): SyncDependencies {
    return {
      drafts: new SyncDrafts(() => this.storage),
      position: () => this.position,
      seek: (seconds) => void this.seeks.push(seconds),
      reactionMs: () => this.reaction,
      keepTiming: (track: NowPlayingTrack, lrc: string) => {
        this.kept.push({ song: songKey(track), lrc });
        return true;
      },
    };
  }
}

let world: World;

beforeEach(() => {
  world = new World();
});

function tapAt(store: ReturnType<typeof createSyncStore>, seconds: number) {
  world.position = seconds;
  store.getState().tap();
}

describe('timing a song', () => {
  it('taps the plain lines, ends with a timing the stage sings, and forgets the draft', () => {
    const store = createSyncStore(world.deps());
    store.getState().begin(testTrack(), 'plain', PLAIN);
    expect(store.getState()).toMatchObject({ song: 'song|artist|200', phase: 'lines' });
    expect(store.getState().draft?.lines.map((l) => l.text)).toEqual(['First line', 'Second line', 'Third line']);

    tapAt(store, 3.15);
    tapAt(store, 8.15);
    store.getState().undo();
    expect(world.seeks).toEqual([0]);
    tapAt(store, 7.15);
    tapAt(store, 12.15);
    expect(store.getState().done(testTrack())).toBe(true);

    expect(world.kept).toHaveLength(1);
    expect(world.kept[0].lrc).toContain('[00:03.00]First line\n[00:07.00]Second line\n[00:12.00]Third line\n');
    expect(world.kept[0].lrc).toContain('[ti:Song]\n[ar:Artist]\n[al:Album]\n[length:03:20]\n[by:Cantora]');
    expect(store.getState()).toMatchObject({ song: null, phase: null, draft: null });
    expect(JSON.parse(world.data.get(SYNC_DRAFTS_KEY) ?? '{}')).toEqual({});
  });

  it('keeps an unfinished draft across a restart and offers it for that song only', () => {
    const store = createSyncStore(world.deps());
    store.getState().begin(testTrack(), 'plain', PLAIN);
    tapAt(store, 2.15);
    store.getState().askLeave();
    expect(store.getState().asking).toBe(true);
    store.getState().leave(true);
    expect(store.getState().phase).toBeNull();

    const later = createSyncStore(world.deps());
    expect(later.getState().hasDraft(songKey(testTrack()))).toBe(true);
    expect(later.getState().resume(testTrack({ title: 'Other' }))).toBe(false);
    expect(later.getState().resume(testTrack({ source: 'music', trackId: 'apple' }))).toBe(true);
    expect(later.getState().draft).toMatchObject({ next: 1, lines: [{ text: 'First line', t: 2 }, { t: null }, { t: null }] });
    later.getState().undo();
    expect(later.getState().draft).toMatchObject({ next: 0, lines: [{ t: null }, { t: null }, { t: null }] });

    later.getState().leave(false);
    expect(later.getState().hasDraft(songKey(testTrack()))).toBe(false);
  });

  it('writes the lines first when there were none, and starts only with some text', () => {
    const store = createSyncStore(world.deps());
    store.getState().begin(testTrack(), 'written', '');
    expect(store.getState().phase).toBe('write');
    store.getState().startTapping();
    expect(store.getState().phase).toBe('write');
    store.getState().setText('  Only line  \n');
    store.getState().startTapping();
    expect(store.getState().phase).toBe('lines');
    expect(store.getState().hasDraft(songKey(testTrack()))).toBe(true);
  });

  it('fixes synced lyrics from their times, and times the words line by line from 2 s before each', () => {
    const store = createSyncStore(world.deps());
    store.getState().begin(testTrack(), 'fix', '[00:05.00]one two\n[00:09.00]three');
    store.getState().select(0);
    store.getState().nudge(-0.5);
    store.getState().select(1);
    store.getState().timeWords();
    expect(store.getState().phase).toBe('words');
    expect(world.seeks).toEqual([2.5]);
    tapAt(store, 4.65);
    tapAt(store, 5.15);
    tapAt(store, 6.15);
    store.getState().nextWordLine();
    expect(store.getState().draft?.wordLine).toBe(1);
    expect(world.seeks).toEqual([2.5, 7]);
    store.getState().nextWordLine();
    expect(store.getState().phase).toBe('lines');
    store.getState().done(testTrack());
    expect(world.kept[0].lrc).toContain('[00:04.50]<00:04.50>one <00:05.00>two<00:06.00>\n[00:09.00]three\n');
  });

  it('does not finish a timing for another song than the one timed', () => {
    const store = createSyncStore(world.deps());
    store.getState().begin(testTrack(), 'plain', 'A');
    tapAt(store, 1);
    expect(store.getState().done(testTrack({ title: 'Other' }))).toBe(false);
    expect(world.kept).toEqual([]);
  });
});
