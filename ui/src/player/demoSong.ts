/** The built-in demo song: its metadata (the same as the host's demo clock reports) and its LRC text. */
import { sharedFacts } from '../config';
import type { DemoMetadata } from './demoPlayerCore';

const song = sharedFacts.demoSong;

export const DEMO_TRACK: DemoMetadata = {
  source: song.source,
  title: song.title,
  artist: song.artist,
  album: song.album,
  duration: song.durationSeconds,
  trackId: song.trackId,
};

export const DEMO_LRC = [
  '[ti:焼きたての朝]',
  '[ar:ミルクパン楽団]',
  '[00:02.00]目覚ましが鳴っても まだ夢の続き',
  '[00:08.00]焼きたてのパンに 君の名前を書いた',
  '[00:14.00]言葉にできないまま 窓を開ける',
  '[00:19.80]「おはよう」だけで 世界が少し変わる',
  '[00:25.60]忘れたくないから 何度も繰り返す',
  '[00:31.80]覚えたての歌を 君と歌いたい',
  '[00:38.00]トーストが冷めるまでに',
  '[00:42.20]もう一度 ここで 会おう',
  '[00:48.00]',
  '',
].join('\n');
