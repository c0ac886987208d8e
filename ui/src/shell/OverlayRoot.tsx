import { useEffect } from 'react';
import '../assets/fonts.css';
import { OverlayView } from '../overlay';
import { startWindowReactions } from './reactions';

/** The top view of the overlay window: starts the window's flows and draws the overlay. */
export function OverlayRoot() {
  useEffect(() => startWindowReactions('overlay'), []);
  return <OverlayView />;
}
