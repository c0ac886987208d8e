import { clockRunning, watchClock } from '../player';
import { createFillEngine, type FillEngine } from './engine';

let engine: FillEngine | null = null;

/** The document's one fill engine, following the window's playback clock. */
export function documentFillEngine(): FillEngine {
  return (engine ??= createFillEngine({ running: clockRunning, watchClock }));
}
