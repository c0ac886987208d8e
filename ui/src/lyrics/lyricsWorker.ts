/// <reference lib="webworker" />
// Prepares lyrics away from the window's thread, so a long text never holds up drawing.
import { prepareLyrics, type LyricsText } from './prepare';

interface Job {
  id: number;
  input: LyricsText;
}

self.onmessage = (event: MessageEvent<Job>) => {
  const { id, input } = event.data;
  self.postMessage({ id, prepared: prepareLyrics(input) });
};
