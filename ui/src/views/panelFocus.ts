import { useEffect, type RefObject } from 'react';

/**
 * Moves the keyboard focus into a panel when it opens and gives it back to where it was (the button
 * that opened it) when the panel closes.
 */
export function usePanelFocus(panel: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    panel.current?.focus({ preventScroll: true });
    return () => {
      if (before?.isConnected) before.focus({ preventScroll: true });
    };
  }, [panel]);
}
