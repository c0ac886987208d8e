import { isBlank, trimBlanks, trimEndBlanks, trimStartBlanks } from './text';

/** One word of a word-timed line. */
export interface LrcWord {
  /** When the word starts being sung, seconds. */
  t: number;
  /** Text up to the next tag, blanks unchanged. */
  text: string;
}

/** One timed line of an LRC file. */
export interface LrcLine {
  /** Start time, seconds; may be negative after an offset tag. */
  t: number;
  /** Lyric text without tags, trimmed; empty marks the end of the previous line. */
  text: string;
  /** Present whenever the text held at least one word-time tag. */
  words?: LrcWord[];
  /** Time of a final word tag with no text after it. */
  wordsEnd?: number;
}

/** A parsed LRC file: time-sorted lines and metadata tags. */
export interface LrcDocument {
  lines: LrcLine[];
  meta: Record<string, string>;
}

const LINE_TAG = /^\[(\d{1,3}):(\d{1,2})(?:[.:](\d{1,3}))?\]/;
// The same tag read in place at lastIndex, so stacked tags never copy the rest of the line.
const LINE_TAG_AT = /\[(\d{1,3}):(\d{1,2})(?:[.:](\d{1,3}))?\]/y;
const WORD_TAG = /<(\d{1,3}):(\d{1,2})(?:[.:](\d{1,3}))?>/g;
const META_TAG = /^\[([A-Za-z#]+):(.*)\]$/s;
/**
 * Repeated line tags copy their line once per tag; the copies of a file may hold at most this many
 * characters and word stamps per character of the file (plus a little), so hostile tag stacks stay linear.
 */
export const EXPANSION_PER_CHAR = 2;
export const EXPANSION_SLACK = 16384;

const OFFSET_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

function tagTime(minutes: string, seconds: string, fraction: string | undefined): number {
  const whole = Number(minutes) * 60 + Number(seconds);
  return fraction === undefined ? whole : whole + Number(fraction) / 10 ** fraction.length;
}

interface SplitWords {
  text: string;
  words?: LrcWord[];
  wordsEnd?: number;
}

function splitWords(rest: string, lineTime: number): SplitWords {
  const tags = [...rest.matchAll(WORD_TAG)];
  if (tags.length === 0) return { text: trimBlanks(rest) };

  const words: LrcWord[] = [];
  let wordsEnd: number | undefined;
  const lead = trimBlanks(rest.slice(0, tags[0].index));
  if (lead !== '') words.push({ t: lineTime, text: `${lead} ` });

  tags.forEach((tag, i) => {
    const from = tag.index + tag[0].length;
    const to = i + 1 < tags.length ? tags[i + 1].index : rest.length;
    const text = rest.slice(from, to);
    const time = tagTime(tag[1], tag[2], tag[3]);
    if (!isBlank(text)) words.push({ t: time, text });
    else if (i === tags.length - 1) wordsEnd = time;
  });

  if (words.length > 0) {
    const last = words[words.length - 1];
    last.text = trimEndBlanks(last.text);
  }
  const result: SplitWords = { text: trimBlanks(words.map((w) => w.text).join('')), words };
  if (wordsEnd !== undefined) result.wordsEnd = wordsEnd;
  return result;
}

function shifted(base: SplitWords, t: number, delta: number): LrcLine {
  const line: LrcLine = { t, text: base.text };
  if (base.words) line.words = base.words.map((w) => ({ t: w.t + delta, text: w.text }));
  if (base.wordsEnd !== undefined) line.wordsEnd = base.wordsEnd + delta;
  return line;
}

function offsetSeconds(value: string | undefined): number {
  if (value === undefined || !OFFSET_NUMBER.test(value)) return 0;
  const ms = Number(value);
  return Number.isFinite(ms) ? ms / 1000 : 0;
}

/** Parses LRC text into time-sorted lines and metadata. Never throws; anything outside the grammar is skipped. */
export function parseLrc(source: string): LrcDocument {
  const text = source.startsWith('\uFEFF') ? source.slice(1) : source;
  const lines: LrcLine[] = [];
  const meta: Record<string, string> = {};
  let budget = EXPANSION_PER_CHAR * text.length + EXPANSION_SLACK;

  for (const raw of text.split('\n')) {
    const line = trimBlanks(raw);
    if (line === '') continue;

    const metaTag = META_TAG.exec(line);
    if (metaTag) {
      meta[metaTag[1].toLowerCase()] = trimBlanks(metaTag[2]);
      continue;
    }

    const times: number[] = [];
    let tagsEnd = 0;
    LINE_TAG_AT.lastIndex = 0;
    for (let tag = LINE_TAG_AT.exec(line); tag; tag = LINE_TAG_AT.exec(line)) {
      times.push(tagTime(tag[1], tag[2], tag[3]));
      tagsEnd = LINE_TAG_AT.lastIndex;
    }
    if (times.length === 0) continue;
    const rest = line.slice(tagsEnd);

    const first = times[0];
    const words = splitWords(rest, first);
    const cost = 1 + words.text.length + (words.words?.length ?? 0);
    // Each line's first copy always fits (the budget exceeds the file); only repeats are cut.
    for (const t of times) {
      if (budget < cost) break;
      budget -= cost;
      lines.push(shifted(words, t, t - first));
    }
  }

  const offset = offsetSeconds(meta.offset);
  if (offset !== 0) {
    for (const line of lines) {
      line.t -= offset;
      if (line.words) for (const w of line.words) w.t -= offset;
      if (line.wordsEnd !== undefined) line.wordsEnd -= offset;
    }
  }

  lines.sort((a, b) => a.t - b.t);
  return { lines, meta };
}

/** True when some line, after leading blanks, begins with a line-time tag; used to accept an imported file. */
export function hasLineTimestamps(source: string): boolean {
  const text = source.startsWith('\uFEFF') ? source.slice(1) : source;
  return text.split('\n').some((line) => LINE_TAG.test(trimStartBlanks(line)));
}
