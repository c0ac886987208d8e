import { storageSpace } from '../bridge';
import { MAX_LYRICS_BYTES, hasLineTimestamps, lyricsFileText } from '../lyrics';
import type { NowPlayingTrack } from '../player';

/** Largest file the import reads: the lyrics limit, the same as for library records. */
export const MAX_IMPORT_BYTES = MAX_LYRICS_BYTES;
/** Bytes read per step; the window draws and answers input between steps. */
export const IMPORT_CHUNK_BYTES = 64 * 1024;

export type ImportOutcome =
  | 'imported'
  /** Applied for this run, but storage refused it: gone after a restart. */
  | 'importedUnsaved'
  | 'notLrc'
  | 'noTrack'
  | 'tooBig'
  /** Its bytes are no text in any encoding the import knows. */
  | 'notText'
  | 'unreadable';

/** Keeps an import for the track; answers whether it was stored for later runs. */
export type ImportLrc = (track: NowPlayingTrack, text: string) => boolean;

/** Accepts a chosen file's text for the track when it carries line times; the store call is passed in. */
export function importLyricsText(track: NowPlayingTrack | null, text: string, importLrc: ImportLrc): ImportOutcome {
  if (!track) return 'noTrack';
  if (!hasLineTimestamps(text)) return 'notLrc';
  return importLrc(track, text) ? 'imported' : 'importedUnsaved';
}

/** Lets the window draw a frame between two steps of a long read. */
export function nextTurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** Reads a file's bytes a chunk at a time, so a large file never holds the window for long. */
export async function readBytesInChunks(file: Blob, pause: () => Promise<void> = nextTurn): Promise<Uint8Array> {
  const bytes = new Uint8Array(file.size);
  let filled = 0;
  for (let at = 0; at < file.size; at += IMPORT_CHUNK_BYTES) {
    const chunk = new Uint8Array(await file.slice(at, at + IMPORT_CHUNK_BYTES).arrayBuffer());
    bytes.set(chunk.subarray(0, bytes.length - filled), filled);
    filled += chunk.length;
    if (at + IMPORT_CHUNK_BYTES < file.size) await pause();
  }
  return bytes.subarray(0, Math.min(filled, bytes.length));
}

/**
 * Imports a chosen file for the track playing when it has been read: refuses a file above
 * MAX_IMPORT_BYTES before reading any of it, and one that is no text or has no line times after. A stored import
 * counts as saved only when `onDisk` (the host's fresh look at the disk) says the write could reach it.
 */
export async function importLyricsFile(
  file: Blob,
  track: () => NowPlayingTrack | null,
  importLrc: ImportLrc,
  pause: () => Promise<void> = nextTurn,
  onDisk: () => Promise<boolean> = () => storageSpace.check(),
): Promise<ImportOutcome> {
  const chosenFor = track();
  if (!chosenFor) return 'noTrack';
  if (file.size > MAX_IMPORT_BYTES) return 'tooBig';
  let bytes: Uint8Array;
  try {
    bytes = await readBytesInChunks(file, pause);
  } catch {
    return 'unreadable'; // the file went away or could not be read
  }
  const text = lyricsFileText(bytes);
  if (text === null) return 'notText';
  const outcome = importLyricsText(track() ?? chosenFor, text, importLrc);
  return outcome === 'imported' && !(await onDisk()) ? 'importedUnsaved' : outcome;
}
