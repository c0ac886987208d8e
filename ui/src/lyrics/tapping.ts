import { REACTION_MS_MAX } from '../settings';
import { parseLrc } from './lrc';
import { splitUnits } from './units';

/** Timing plain lyrics by tapping along: a draft of stamped lines and words, and its LRC text. Pure. */

/** Taking a stamp back replays from this long before the line before it. */
export const UNDO_REPLAY_S = 3;
/** Playing from a line starts this long before it. */
export const PLAY_FROM_LEAD_S = 2;
export const NUDGE_S = 0.1;
export const FINE_NUDGE_S = 0.01;

export interface TapWord {
  text: string;
  t: number | null;
}

export interface TapLine {
  /** Empty for a pause: a timed empty line that ends the one before it. */
  text: string;
  t: number | null;
  /** The line's words once they are timed (or being timed); absent for a line timed as a whole. */
  words?: TapWord[];
  /** When the last word ends, if a last tap said so. */
  wordsEnd?: number | null;
}

/** What a stamp replaced, so it can be taken back. */
interface Stamp {
  line: number;
  /** The word's index in word mode, null for a line stamp; `words.length` for the end of the line. */
  word: number | null;
  was: number | null;
}

export interface TapDraft {
  lines: TapLine[];
  /** The line the next tap stamps (`lines.length` when all are stamped). */
  next: number;
  /** The stamped line the arrows nudge and Enter plays from. */
  selected: number | null;
  /** The line whose words are being timed, or null while lines are. */
  wordLine: number | null;
  /** In word mode, the word the next tap stamps; `words.length` is the end of the line. */
  nextWord: number;
  stamps: Stamp[];
}

function emptyDraft(lines: TapLine[]): TapDraft {
  return { lines, next: 0, selected: null, wordLine: null, nextWord: 0, stamps: [] };
}

/** Seconds to hundredths, never below 0: what an LRC time can hold. */
export function roundStamp(seconds: number): number {
  return Math.max(0, Math.round(seconds * 100) / 100);
}

/** A draft from plain lyrics: one line per non-blank line of the text, none stamped. */
export function draftFromPlain(text: string): TapDraft {
  const lines = text
    .replace(/^\uFEFF/, '')
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .map((line): TapLine => ({ text: line, t: null }));
  return emptyDraft(lines);
}

/**
 * A draft from synced lyrics, keeping their times (and word times) to be fixed. The next tap restamps the first
 * line that starts after `position` (the song's position when fixing starts; the first line when none does):
 * marking the first line mid-song would stamp it after the lines it comes before.
 */
export function draftFromLrc(lrc: string, position = 0): TapDraft {
  const lines = parseLrc(lrc).lines.map((line): TapLine => {
    const timed: TapLine = { text: line.text, t: roundStamp(line.t) };
    if (line.words && line.words.length > 0) {
      timed.words = line.words.map((w) => ({ text: w.text, t: roundStamp(w.t) }));
      timed.wordsEnd = line.wordsEnd === undefined ? null : roundStamp(line.wordsEnd);
    }
    return timed;
  });
  const upcoming = lines.findIndex((line) => line.t !== null && line.t > position);
  return { ...emptyDraft(lines), next: Math.max(0, upcoming) };
}

/** The stamp a tap at `position` seconds gives: the position less the reaction allowance. */
export function tapTime(position: number, reactionMs: number): number {
  const allowance = Math.min(REACTION_MS_MAX, Math.max(0, reactionMs)) / 1000;
  return roundStamp(position - allowance);
}

function withLine(draft: TapDraft, index: number, change: (line: TapLine) => TapLine): TapLine[] {
  return draft.lines.map((line, i) => (i === index ? change(line) : line));
}

/** Stamps the marked line (or, in word mode, the marked word) and marks the next one. */
export function stamp(draft: TapDraft, position: number, reactionMs: number): TapDraft {
  const t = tapTime(position, reactionMs);
  if (draft.wordLine !== null) return stampWord(draft, t);
  if (draft.next >= draft.lines.length) return draft;
  const index = draft.next;
  return {
    ...draft,
    lines: withLine(draft, index, (line) => ({ ...line, t })),
    next: index + 1,
    selected: index,
    stamps: [...draft.stamps, { line: index, word: null, was: draft.lines[index].t }],
  };
}

function stampWord(draft: TapDraft, t: number): TapDraft {
  const index = draft.wordLine!;
  const line = draft.lines[index];
  const words = line.words ?? [];
  const k = draft.nextWord;
  if (k > words.length) return draft;
  const was = k === words.length ? (line.wordsEnd ?? null) : words[k].t;
  const changed: TapLine =
    k === words.length ? { ...line, wordsEnd: t } : { ...line, words: words.map((w, i) => (i === k ? { ...w, t } : w)) };
  return {
    ...draft,
    lines: withLine(draft, index, () => changed),
    nextWord: k + 1,
    stamps: [...draft.stamps, { line: index, word: k, was }],
  };
}

/**
 * Takes the last stamp back and marks its line (or word) again. `replayFrom` is where to seek so the user
 * can tap again: 3 s before the line (or word) before it, or the start of the song.
 */
export function undo(draft: TapDraft): { draft: TapDraft; replayFrom: number } | null {
  const last = draft.stamps.at(-1);
  if (!last) return null;
  const stamps = draft.stamps.slice(0, -1);
  if (last.word !== null) {
    const line = draft.lines[last.line];
    const words = line.words ?? [];
    const changed: TapLine =
      last.word === words.length
        ? { ...line, wordsEnd: last.was }
        : { ...line, words: words.map((w, i) => (i === last.word ? { ...w, t: last.was } : w)) };
    const before = last.word > 0 ? words[last.word - 1].t : line.t;
    return {
      draft: { ...draft, lines: withLine(draft, last.line, () => changed), nextWord: last.word, stamps },
      replayFrom: Math.max(0, (before ?? 0) - UNDO_REPLAY_S),
    };
  }
  const before = last.line > 0 ? draft.lines[last.line - 1].t : null;
  return {
    draft: {
      ...draft,
      lines: withLine(draft, last.line, (line) => ({ ...line, t: last.was })),
      next: last.line,
      selected: last.line > 0 ? last.line - 1 : null,
      stamps,
    },
    replayFrom: Math.max(0, (before ?? 0) - UNDO_REPLAY_S),
  };
}

/** Selects a stamped line; an unstamped one cannot be nudged or played from. */
export function select(draft: TapDraft, index: number): TapDraft {
  if (index < 0 || index >= draft.lines.length || draft.lines[index].t === null) return draft;
  return { ...draft, selected: index };
}

/** Moves the selected line's stamp by `delta` seconds (its words move with it). */
export function nudge(draft: TapDraft, delta: number): TapDraft {
  const index = draft.selected;
  if (index === null) return draft;
  const t = draft.lines[index].t;
  if (t === null) return draft;
  const moved = roundStamp(t + delta);
  const shift = moved - t;
  const move = (value: number | null | undefined) => (value === null || value === undefined ? value : roundStamp(value + shift));
  return {
    ...draft,
    lines: withLine(draft, index, (line) => ({
      ...line,
      t: moved,
      ...(line.words ? { words: line.words.map((w) => ({ ...w, t: move(w.t) ?? null })) } : {}),
      ...(line.wordsEnd !== undefined ? { wordsEnd: move(line.wordsEnd) ?? null } : {}),
    })),
  };
}

/** Where playing from the selected line starts: 2 s before it, never before the song. */
export function playFromTarget(draft: TapDraft): number | null {
  const t = draft.selected === null ? null : draft.lines[draft.selected].t;
  return t === null ? null : Math.max(0, t - PLAY_FROM_LEAD_S);
}

/**
 * Adds a pause before the marked line: an empty line, stamped like any other, that ends the line before it.
 * At the end of the list it ends the last line. Stamps already made keep their lines.
 */
export function addPause(draft: TapDraft): TapDraft {
  if (draft.wordLine !== null) return draft;
  const at = draft.next;
  const shifted = (i: number) => (i >= at ? i + 1 : i);
  return {
    ...draft,
    lines: [...draft.lines.slice(0, at), { text: '', t: null }, ...draft.lines.slice(at)],
    selected: draft.selected === null ? null : shifted(draft.selected),
    stamps: draft.stamps.map((s) => ({ ...s, line: shifted(s.line) })),
  };
}

/** Removes an unstamped pause line, or the selected pause. */
export function removePause(draft: TapDraft, index: number): TapDraft {
  const line = draft.lines[index];
  if (!line || line.text !== '' || draft.wordLine !== null) return draft;
  const shifted = (i: number) => (i > index ? i - 1 : i);
  return {
    ...draft,
    lines: draft.lines.filter((_, i) => i !== index),
    next: shifted(draft.next),
    selected: draft.selected === null || draft.selected === index ? null : shifted(draft.selected),
    stamps: draft.stamps.filter((s) => s.line !== index).map((s) => ({ ...s, line: shifted(s.line) })),
  };
}

/** Whether every line has its stamp. */
export function allStamped(draft: TapDraft): boolean {
  return draft.lines.length > 0 && draft.lines.every((line) => line.t !== null);
}

/** The pieces of a line's text a word tap stamps: words for spaced scripts, characters for CJK, as the fill splits it. */
export function wordPieces(text: string): string[] {
  return splitUnits(text)
    .map((unit) => unit.text)
    .filter((piece) => piece.trim() !== '');
}

/**
 * Starts timing the words of a stamped line: its words as the fill splits them (keeping times already
 * made), the first word marked.
 */
export function startWords(draft: TapDraft, index: number): TapDraft {
  const line = draft.lines[index];
  if (!line || line.t === null || line.text === '') return draft;
  const words = line.words ?? wordPieces(line.text).map((text): TapWord => ({ text, t: null }));
  return {
    ...draft,
    lines: withLine(draft, index, () => ({ ...line, words, wordsEnd: line.wordsEnd ?? null })),
    wordLine: index,
    nextWord: 0,
    selected: index,
    // Backspace in word mode takes back this line's word taps only.
    stamps: [],
  };
}

/** Ends word timing of the line: words never stamped take the line's time in order, so none is left out. */
export function finishWords(draft: TapDraft): TapDraft {
  const index = draft.wordLine;
  if (index === null) return draft;
  const line = draft.lines[index];
  const words = line.words ?? [];
  let last = line.t ?? 0;
  const filled = words.map((w) => {
    last = w.t ?? last;
    return { ...w, t: last };
  });
  const anyStamped = words.some((w) => w.t !== null);
  const done: TapLine = anyStamped ? { ...line, words: filled } : { text: line.text, t: line.t };
  return { ...draft, lines: withLine(draft, index, () => done), wordLine: null, nextWord: 0, stamps: [] };
}

/** The next stamped line with text after `index`, for timing words line after line. */
export function nextWordLine(draft: TapDraft, index: number): number | null {
  for (let i = index + 1; i < draft.lines.length; i++) if (draft.lines[i].t !== null && draft.lines[i].text !== '') return i;
  return null;
}

export interface LrcTags {
  title: string;
  artist: string;
  album: string;
  /** Seconds; 0 leaves the length tag out. */
  duration: number;
}

/** A time as an LRC tag's text: minutes (at least two digits), seconds and hundredths. */
export function lrcTime(seconds: number): string {
  const centis = Math.round(Math.max(0, seconds) * 100);
  const minutes = Math.floor(centis / 6000);
  const secs = Math.floor((centis % 6000) / 100);
  const hundredths = centis % 100;
  return `${String(minutes).padStart(2, '0')}:${String(secs).padStart(2, '0')}.${String(hundredths).padStart(2, '0')}`;
}

function tagValue(value: string): string {
  return value.replace(/[\r\n]+/g, ' ').trim();
}

function lengthText(seconds: number): string {
  const whole = Math.round(seconds);
  return `${String(Math.floor(whole / 60)).padStart(2, '0')}:${String(whole % 60).padStart(2, '0')}`;
}

function lineText(line: TapLine): string {
  const words = line.words?.filter((w) => w.t !== null);
  if (!words || words.length === 0) return line.text;
  const body = words.map((w, i) => `<${lrcTime(w.t!)}>${i === words.length - 1 ? w.text.trimEnd() : w.text}`).join('');
  return line.wordsEnd === null || line.wordsEnd === undefined ? body : `${body}<${lrcTime(line.wordsEnd)}>`;
}

/** The draft as LRC: the song's tags, then every stamped line in time order (word tags where timed). */
export function writeLrc(draft: TapDraft, tags: LrcTags): string {
  const head = [`[ti:${tagValue(tags.title)}]`, `[ar:${tagValue(tags.artist)}]`];
  if (tags.album.trim() !== '') head.push(`[al:${tagValue(tags.album)}]`);
  if (tags.duration > 0) head.push(`[length:${lengthText(tags.duration)}]`);
  head.push('[by:Cantora]');
  const timed = draft.lines
    .map((line, order) => ({ line, order }))
    .filter(({ line }) => line.t !== null)
    .sort((a, b) => a.line.t! - b.line.t! || a.order - b.order)
    .map(({ line }) => `[${lrcTime(line.t!)}]${lineText(line)}`);
  return `${[...head, ...timed].join('\n')}\n`;
}

/** The lyrics without times, as the library's plain text: one line per line with text. */
export function plainText(draft: TapDraft): string {
  return draft.lines
    .filter((line) => line.text !== '')
    .map((line) => line.text)
    .join('\n');
}
