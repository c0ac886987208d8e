import { callHost, inHost } from '../bridge';
import type { NowPlayingTrack } from '../player';
import { candidatePreview } from './candidateText';
import type { LyricsResult, PlainOrigin } from './result';
import type { LyricsCandidate } from './source';

/** A candidate from the user's own files; its display fields come from the track and the file's name. */
export interface LocalCandidate extends LyricsCandidate {
  source: 'file' | 'folder';
  /** The file's name. */
  name: string;
  origin: Exclude<PlainOrigin, 'lrclib'>;
}

/** The kinds of problem the host words for a local file. */
export const LOCAL_PROBLEM_REASONS = ['notRegular', 'linkLoop', 'permission', 'tooLong', 'notSong', 'unreadable', 'folder'] as const;
export type LocalProblemReason = (typeof LOCAL_PROBLEM_REASONS)[number];

/** Why a local source gave nothing (an unreadable file, a refused tag); for the person, never a failure. */
export interface LocalProblem {
  source: 'file' | 'folder';
  reason: LocalProblemReason;
  /** The file's name; empty for the lyrics folder itself. */
  name: string;
  /** The host's own wording, in English. */
  message: string;
}

export interface LocalLyrics {
  candidates: LocalCandidate[];
  problems: LocalProblem[];
}

export const NO_LOCAL_LYRICS: LocalLyrics = { candidates: [], problems: [] };

/** Whether a text has words once LRC tags and word times are left out: times alone are no lyrics. */
function hasWords(text: string): boolean {
  return text.replace(/\[[^\]\n]*\]/g, '').replace(/<[^>\n]*>/g, '').trim() !== '';
}

/** The host's answer to `local_lyrics`, checked field by field: anything malformed is left out. */
export function parseLocalAnswer(answer: unknown, track: Pick<NowPlayingTrack, 'title' | 'artist' | 'album'>): LocalLyrics {
  if (typeof answer !== 'object' || answer === null) return NO_LOCAL_LYRICS;
  const a = answer as Record<string, unknown>;
  const candidates: LocalCandidate[] = [];
  for (const item of Array.isArray(a.candidates) ? a.candidates : []) {
    if (typeof item !== 'object' || item === null) continue;
    const c = item as Record<string, unknown>;
    if ((c.source !== 'file' && c.source !== 'folder') || typeof c.id !== 'string' || c.id === '') continue;
    if ((c.kind !== 'synced' && c.kind !== 'plain') || typeof c.text !== 'string' || !hasWords(c.text)) continue;
    const name = typeof c.name === 'string' ? c.name : c.id;
    const origin = c.source === 'folder' ? 'folder' : c.id === 'lrc' ? 'beside' : 'file';
    const result: LyricsResult = c.kind === 'synced' ? { kind: 'synced', lrc: c.text, origin } : { kind: 'plain', text: c.text, origin };
    const preview = candidatePreview(c.kind === 'synced' ? { syncedLyrics: c.text } : { plainLyrics: c.text });
    candidates.push({
      source: c.source,
      id: c.id,
      name,
      origin,
      title: track.title,
      details: [track.artist, name].filter((part) => part !== ''),
      duration: null,
      kind: c.kind,
      preview,
      result,
    });
  }
  const problems: LocalProblem[] = [];
  for (const item of Array.isArray(a.problems) ? a.problems : []) {
    if (typeof item !== 'object' || item === null) continue;
    const p = item as Record<string, unknown>;
    if ((p.source !== 'file' && p.source !== 'folder') || typeof p.message !== 'string') continue;
    const reason = (LOCAL_PROBLEM_REASONS as readonly unknown[]).includes(p.reason) ? (p.reason as LocalProblemReason) : 'unreadable';
    problems.push({ source: p.source, reason, name: typeof p.name === 'string' ? p.name : '', message: p.message });
  }
  return { candidates, problems };
}

/** Asks the host for the track's lyrics in the song file, beside it and in the lyrics folder (null: the default). */
export async function localLyrics(track: NowPlayingTrack, folder: string | null): Promise<LocalLyrics> {
  if (!inHost) return NO_LOCAL_LYRICS;
  // An absent url or folder means none and the default folder.
  const answer = await callHost('local_lyrics', {
    ...(track.url ? { url: track.url } : {}),
    artist: track.artist,
    title: track.title,
    ...(folder !== null ? { folder } : {}),
  });
  return parseLocalAnswer(answer, track);
}
