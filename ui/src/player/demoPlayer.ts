import { createDemoPlayer } from './demoPlayerCore';
import { DEMO_TRACK } from './demoSong';

/** The browser preview's simulated demo player; it exists for the life of the document. */
export const demoPlayer = createDemoPlayer(DEMO_TRACK);
