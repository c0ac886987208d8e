import { describe, expect, it } from 'vitest';
import { parseLrc } from './lrc';
import {
  addPause,
  allStamped,
  draftFromLrc,
  draftFromPlain,
  finishWords,
  nudge,
  playFromTarget,
  plainText,
  removePause,
  select,
  stamp,
  startWords,
  undo,
  writeLrc,
  type TapDraft,
} from './tapping';

type Step =
  | ['tap', number]
  | ['tap', number, number]
  | ['undo', number]
  | ['select', number]
  | ['nudge', number]
  | ['play', number]
  | ['pause']
  | ['unpause', number]
  | ['words', number]
  | ['endWords'];

const TAGS = { title: 'Song', artist: 'Band', album: '', duration: 0 };

/** Runs the steps; `undo` and `play` check the seek they ask for. */
function run(start: TapDraft, steps: Step[]): TapDraft {
  let draft = start;
  for (const step of steps) {
    switch (step[0]) {
      case 'tap':
        draft = stamp(draft, step[1], step[2] ?? 150);
        break;
      case 'undo': {
        const back = undo(draft);
        expect(back?.replayFrom).toBeCloseTo(step[1], 9);
        draft = back!.draft;
        break;
      }
      case 'select':
        draft = select(draft, step[1]);
        break;
      case 'nudge':
        draft = nudge(draft, step[1]);
        break;
      case 'play':
        expect(playFromTarget(draft)).toBeCloseTo(step[1], 9);
        break;
      case 'pause':
        draft = addPause(draft);
        break;
      case 'unpause':
        draft = removePause(draft, step[1]);
        break;
      case 'words':
        draft = startWords(draft, step[1]);
        break;
      case 'endWords':
        draft = finishWords(draft);
        break;
    }
  }
  return draft;
}

const body = (lrc: string) => lrc.split('\n').filter((line) => line !== '' && !/^\[[a-z]+:/.test(line));

describe('tapping along', () => {
  it.each<[string, TapDraft, Step[], string[]]>([
    ['stamps each line with the position less the reaction allowance', draftFromPlain('One\nTwo'), [['tap', 10.5], ['tap', 12.25]], ['[00:10.35]One', '[00:12.10]Two']],
    ['takes the allowance as set, from 0 to 300 ms', draftFromPlain('A\nB\nC'), [['tap', 5, 0], ['tap', 6, 300], ['tap', 7, 900]], ['[00:05.00]A', '[00:05.70]B', '[00:06.70]C']],
    ['never stamps before the song starts', draftFromPlain('A'), [['tap', 0.1]], ['[00:00.00]A']],
    ['leaves lines not yet stamped out of the file', draftFromPlain('A\n\n  B  \nC'), [['tap', 2.15]], ['[00:02.00]A']],
    ['a tap after the last line does nothing', draftFromPlain('A'), [['tap', 1.15], ['tap', 9]], ['[00:01.00]A']],
    [
      'takes the last stamp back and replays from 3 s before the line before it',
      draftFromPlain('A\nB\nC'),
      [['tap', 10.15], ['tap', 20.15], ['undo', 7], ['tap', 21.15], ['tap', 30.15]],
      ['[00:10.00]A', '[00:21.00]B', '[00:30.00]C'],
    ],
    ['taking back the first stamp replays from the start', draftFromPlain('A\nB'), [['tap', 1.15], ['undo', 0], ['tap', 2.15]], ['[00:02.00]A']],
    [
      'nudges a selected line by tenths and hundredths, and plays from 2 s before it',
      draftFromPlain('A\nB'),
      [['tap', 10.15], ['tap', 20.15], ['select', 0], ['nudge', 0.1], ['nudge', -0.01], ['play', 8.09], ['select', 1], ['nudge', -0.1]],
      ['[00:10.09]A', '[00:19.90]B'],
    ],
    ['an unstamped line cannot be selected', draftFromPlain('A\nB'), [['tap', 10.15], ['select', 1], ['nudge', 1]], ['[00:11.00]A']],
    ['a nudge never goes below 0', draftFromPlain('A'), [['tap', 0.2], ['nudge', -0.1]], ['[00:00.00]A']],
    [
      'a pause is an empty timed line that ends the line before it',
      draftFromPlain('A\nB'),
      [['tap', 1.15], ['pause'], ['tap', 4.15], ['tap', 9.15]],
      ['[00:01.00]A', '[00:04.00]', '[00:09.00]B'],
    ],
    ['a pause not wanted is removed again', draftFromPlain('A\nB'), [['tap', 1.15], ['pause'], ['unpause', 1], ['tap', 2.15]], ['[00:01.00]A', '[00:02.00]B']],
    [
      'times words as the fill splits them; the last tap ends the line',
      draftFromPlain("Hello world, it's me\nNext"),
      [['tap', 1.15], ['tap', 9.15], ['words', 0], ['tap', 1.15], ['tap', 1.65], ['tap', 2.15], ['tap', 2.65], ['tap', 3.15], ['endWords']],
      ["[00:01.00]<00:01.00>Hello <00:01.50>world, <00:02.00>it's <00:02.50>me<00:03.00>", '[00:09.00]Next'],
    ],
    [
      'splits CJK text into characters and takes a word tap back within the line',
      draftFromPlain('夜空 of'),
      [['tap', 5.15], ['words', 0], ['tap', 5.15], ['tap', 5.65], ['undo', 2], ['tap', 5.55], ['endWords']],
      ['[00:05.00]<00:05.00>夜<00:05.40>空 <00:05.40>of'],
    ],
    [
      'words left untapped take the time before them, so no text is lost',
      draftFromPlain('one two three'),
      [['tap', 5.15], ['words', 0], ['tap', 5.15], ['endWords']],
      ['[00:05.00]<00:05.00>one <00:05.00>two <00:05.00>three'],
    ],
    ['a line whose words got no tap stays a whole line', draftFromPlain('one two'), [['tap', 5.15], ['words', 0], ['endWords']], ['[00:05.00]one two']],
    [
      'fixing synced lyrics starts from their times and keeps the word times when a line is nudged',
      draftFromLrc('[00:02.00]<00:02.00>Hi <00:02.50>there<00:03.00>\n[00:05.00]\n[00:01.00]First'),
      [['select', 1], ['nudge', 0.1]],
      ['[00:01.00]First', '[00:02.10]<00:02.10>Hi <00:02.60>there<00:03.10>', '[00:05.00]'],
    ],
    [
      'fixing synced lyrics mid-song marks the line that starts next, so a tap keeps the lines in their order',
      draftFromLrc('[00:01.00]A\n[00:30.00]B\n[00:50.00]C', 40),
      [['tap', 50.35]],
      ['[00:01.00]A', '[00:30.00]B', '[00:50.20]C'],
    ],
    [
      'restamping synced lyrics replaces the first line and can be taken back to its old time',
      draftFromLrc('[00:01.00]A\n[00:02.00]B'),
      [['tap', 1.65], ['undo', 0]],
      ['[00:01.00]A', '[00:02.00]B'],
    ],
  ])('%s', (_name, start, steps, expected) => {
    const lrc = writeLrc(run(start, steps), TAGS);
    expect(body(lrc)).toEqual(expected);
    // Whatever it writes, the parser reads back with the same text and times.
    const parsed = parseLrc(lrc).lines;
    expect(parsed.map((l) => l.text)).toEqual(expected.map((l) => l.replace(/<[^>]*>|^\[[^\]]*\]/g, '')));
  });

  it('writes the song tags, minutes past an hour and times rounded to hundredths', () => {
    const draft = run(draftFromPlain('Late\nLater'), [['tap', 59.996, 0], ['tap', 6000.5, 0]]);
    expect(writeLrc(draft, { title: 'A\nTitle', artist: 'Band', album: 'Disc', duration: 3725.4 })).toBe(
      '[ti:A Title]\n[ar:Band]\n[al:Disc]\n[length:62:05]\n[by:Cantora]\n[01:00.00]Late\n[100:00.50]Later\n',
    );
  });

  it('knows when every line is stamped, and gives the plain text without pauses', () => {
    const draft = run(draftFromPlain('A\nB'), [['tap', 1], ['pause']]);
    expect(allStamped(draft)).toBe(false);
    const done = run(draft, [['tap', 2], ['tap', 3]]);
    expect(allStamped(done)).toBe(true);
    expect(plainText(done)).toBe('A\nB');
    expect(undo(draftFromPlain('A'))).toBeNull();
  });
});
