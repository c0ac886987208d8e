// Lyrics engine benchmarks: parsing and timing run once per song, the current-line search every frame.
// Run from ui/: npx vitest bench --run --config ../bench/vitest.config.mjs
// The peers are the npm parsers lrc-kit (parse + its runner's sorted timeline) and clrc (enhanced parse).
import { parseEnhanced } from 'clrc';
import { Lrc, Runner } from 'lrc-kit';
import { bench, describe } from 'vitest';
import { buildTimedLines, findCurrentLine, parseLrc, segmentProgress, type TimedLine } from '../ui/src/lyrics';

function stamp(seconds: number): string {
  const m = Math.floor(seconds / 60);
  const s = seconds - m * 60;
  return `${String(m).padStart(2, '0')}:${s.toFixed(2).padStart(5, '0')}`;
}

const LATIN = ['hold me closer tonight', 'we were young and free', 'don’t let the music fade'];
const CJK = ['目覚ましが鳴っても まだ夢の続き', '사랑해요 나의 마음은', '我們的愛像一首歌'];

function lrcText(lines: number, wordTagged: boolean): string {
  const out = ['[ti:Bench]', '[ar:Cantora]', '[offset:+120]'];
  for (let i = 0; i < lines; i++) {
    const t = i * 3.1;
    const text = (i % 2 ? LATIN : CJK)[i % 3];
    if (wordTagged && i % 4 === 0) {
      const words = text.split(' ');
      out.push(`[${stamp(t)}]` + words.map((w, k) => `<${stamp(t + k * 0.4)}>${w} `).join('') + `<${stamp(t + words.length * 0.4)}>`);
    } else {
      out.push(`[${stamp(t)}]${text}`);
    }
  }
  return out.join('\r\n');
}

for (const lines of [2000, 20000]) {
  const text = lrcText(lines, true);
  const parsed = parseLrc(text).lines;
  const label = lines.toLocaleString('en');
  describe(`per song: ${label}-line LRC, parse + timing`, () => {
    bench('cantora: parseLrc + buildTimedLines', () => {
      buildTimedLines(parseLrc(text).lines);
    });
    bench('peer lrc-kit: Lrc.parse (enhanced) + Runner', () => {
      new Runner(Lrc.parse(text, { enhanced: true }));
    });
    bench('peer clrc: parseEnhanced', () => {
      parseEnhanced(text);
    });
  });
  describe(`per song: ${label}-line LRC, steps`, () => {
    bench('cantora: parseLrc', () => {
      parseLrc(text);
    });
    bench('cantora: buildTimedLines', () => {
      buildTimedLines(parsed);
    });
  });
}

const SONG_300: TimedLine[] = buildTimedLines(parseLrc(lrcText(300, false)).lines);
const SONG_END = SONG_300[SONG_300.length - 1].end;
const FRAME_TIMES = Array.from({ length: 1000 }, (_, i) => (i / 1000) * SONG_END);

function linearCurrentLine(lines: readonly TimedLine[], time: number): number {
  let found = -1;
  for (let i = 0; i < lines.length; i++) if (lines[i].start - 0.15 <= time) found = i;
  return found;
}

describe('per frame: 300-line song, 1,000 frame times', () => {
  bench('findCurrentLine + segmentProgress of the current line', () => {
    let sink = 0;
    for (const time of FRAME_TIMES) {
      const i = findCurrentLine(SONG_300, time);
      if (i >= 0) for (const seg of SONG_300[i].segs) sink += segmentProgress(seg, time);
    }
    if (sink < 0) throw new Error('unreachable');
  });
  bench('peer: linear scan for the current line', () => {
    let sink = 0;
    for (const time of FRAME_TIMES) sink += linearCurrentLine(SONG_300, time);
    if (sink < -1e9) throw new Error('unreachable');
  });
});
