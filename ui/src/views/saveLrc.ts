import { callHost, inHost } from '../bridge';
import type { NowPlayingTrack } from '../player';

/** Characters no file name may hold on the desktops Cantora runs on. */
const UNSAFE = /[\\/:*?"<>|\u0000-\u001f]+/g;
/** Invisible direction controls: in a file name they can show the name, and its extension, reversed. */
const DIRECTION = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/** "Artist - Title.lrc", with characters a file name cannot hold replaced. */
export function lrcFileName(track: Pick<NowPlayingTrack, 'artist' | 'title'>): string {
  const part = (text: string) => text.replace(DIRECTION, '').replace(UNSAFE, ' ').replace(/\s+/g, ' ').trim();
  const artist = part(track.artist);
  const title = part(track.title) || 'Lyrics';
  return `${artist ? `${artist} - ` : ''}${title}`.slice(0, 200).replace(/^\.+/, '') + '.lrc';
}

/** How a save ended: the file written (its path, or its name in a browser), or the chooser cancelled. */
export type SaveOutcome = { kind: 'saved'; where: string } | { kind: 'cancelled' } | { kind: 'failed'; message: string };

/**
 * Saves the text through the system's file chooser in save mode (the lyrics folder, else the last folder,
 * first); in a browser as a download.
 */
export async function saveLrc(name: string, text: string, folder: string, title: string): Promise<SaveOutcome> {
  if (!inHost) {
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
    const link = Object.assign(document.createElement('a'), { href: url, download: name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
    return { kind: 'saved', where: name };
  }
  try {
    const path = await callHost('dialog.save_text', { name, text, folder, title });
    return path === null ? { kind: 'cancelled' } : { kind: 'saved', where: path };
  } catch (err) {
    return { kind: 'failed', message: err instanceof Error ? err.message : String(err) };
  }
}
