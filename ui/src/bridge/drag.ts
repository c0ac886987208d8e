import type { MouseEvent } from 'react';
import { callHost, inHost } from './host';

const INTERACTIVE = 'button, a, input, select, textarea, label, [role="slider"], [data-no-drag]';

/** Mouse-down on a drag region: moves the host window unless the press is on a control. */
export function startWindowDrag(event: MouseEvent<HTMLElement>): void {
  if (!inHost || event.button !== 0) return;
  if ((event.target as Element).closest(INTERACTIVE)) return;
  event.preventDefault();
  void callHost('window.start_dragging').catch(() => undefined);
}
