import type { MouseEvent } from 'react';
import { callHost, inHost } from './host';

const INTERACTIVE = 'button, a, input, select, textarea, label, [role="slider"], [data-no-drag]';

/** What a drag gesture needs: the press, where to follow the pointer, and how to start the move. */
export interface DragGesture {
  event: Pick<globalThis.MouseEvent, 'button' | 'target' | 'preventDefault'>;
  doc: Pick<Document, 'addEventListener' | 'removeEventListener'>;
  startMove: () => void;
}

/**
 * Arms a window move on a press outside the controls and starts it on the first motion while the
 * button is still down. A click never starts a move: one that began after the button was up (the
 * host answers later than a quick click) would glue the window to the pointer until the next click.
 */
export function armWindowDrag({ event, doc, startMove }: DragGesture): void {
  if (event.button !== 0) return;
  if (event.target instanceof Element && event.target.closest(INTERACTIVE)) return;
  event.preventDefault();
  const stop = () => {
    doc.removeEventListener('mousemove', onMove, true);
    doc.removeEventListener('mouseup', stop, true);
  };
  const onMove = (move: Event) => {
    stop();
    if (((move as globalThis.MouseEvent).buttons & 1) === 1) startMove();
  };
  doc.addEventListener('mousemove', onMove, true);
  doc.addEventListener('mouseup', stop, true);
}

/** Mouse-down on a drag region: moves the host window once the pointer moves with the button held. */
export function startWindowDrag(event: MouseEvent<HTMLElement>): void {
  if (!inHost) return;
  armWindowDrag({
    event: event.nativeEvent,
    doc: document,
    startMove: () => void callHost('window.start_dragging').catch(() => undefined),
  });
}
