import { afterEach, describe, expect, it } from 'vitest';
import { setLangOverride } from '../settings';
import { DEMO_TRACK, songKey, type NowPlayingTrack } from '../player';
import { lyricsStore } from './lyrics';

const demo: NowPlayingTrack = { ...DEMO_TRACK, position: 0, playing: true };

afterEach(() => setLangOverride(songKey(demo), null));

describe("the window's lyrics store", () => {
  it('shows the demo lyrics and follows the settings record’s language overrides', () => {
    lyricsStore.getState().load(demo);
    expect(lyricsStore.getState()).toMatchObject({ status: 'ready', result: { origin: 'demo' }, detected: 'ja', lang: 'ja' });
    expect(lyricsStore.getState().timed).toHaveLength(8);

    setLangOverride(songKey(demo), 'zh-Hant');
    expect(lyricsStore.getState().lang).toBe('zh-Hant');
    setLangOverride(songKey(demo), null);
    expect(lyricsStore.getState().lang).toBe('ja');
  });
});
