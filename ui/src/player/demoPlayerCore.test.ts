import { describe, expect, it } from 'vitest';
import { createDemoPlayer, type DemoMetadata } from './demoPlayerCore';

const meta: DemoMetadata = { source: 'demo', title: 'T', artist: 'A', album: 'B', duration: 50, trackId: 'demo' };

function setUp() {
  let t = 1000;
  const player = createDemoPlayer(meta, () => t);
  return { player, advance: (ms: number) => (t += ms) };
}

describe('simulated demo player', () => {
  it('plays from 0 when created and loops at 50 s', () => {
    const { player, advance } = setUp();
    expect(player.sample()).toMatchObject({ ...meta, position: 0, playing: true });
    advance(55_000);
    expect(player.sample().position).toBeCloseTo(5, 6);
  });

  it('resumes from where it was paused', () => {
    const { player, advance } = setUp();
    advance(12_300);
    player.playPause();
    advance(8_000);
    expect(player.sample()).toMatchObject({ playing: false });
    expect(player.position()).toBeCloseTo(12.3, 6);
    player.playPause();
    advance(1_000);
    expect(player.position()).toBeCloseTo(13.3, 6);
  });

  it.each([
    [60, 49.9],
    [-3, 0],
    [20, 20],
  ])('seek to %s gives %s', (target, expected) => {
    const { player } = setUp();
    player.seek(target);
    expect(player.position()).toBeCloseTo(expected, 6);
  });

  it('keeps playing or paused across a seek, and reset restarts it playing from 0', () => {
    const { player, advance } = setUp();
    player.playPause();
    player.seek(30);
    advance(2_000);
    expect(player.sample()).toMatchObject({ position: 30, playing: false });
    player.reset();
    advance(500);
    expect(player.sample()).toMatchObject({ playing: true });
    expect(player.position()).toBeCloseTo(0.5, 6);
  });
});
