import { createStore } from 'zustand/vanilla';
import { callHost, inHost, listenEvent, type Unlisten } from '../bridge';

export interface OverlayStatus {
  visible: boolean;
  locked: boolean;
}

/** What the host last said about the overlay window; only the host's answers and events change it. */
export const OverlayStatusStore = createStore<OverlayStatus>(() => ({ visible: false, locked: false }));

function isOverlayStatus(value: unknown): value is OverlayStatus {
  const v = value as OverlayStatus | null;
  return !!v && typeof v.visible === 'boolean' && typeof v.locked === 'boolean';
}

/** Asks the host to show, hide or lock the overlay, or to show the main window; callers ignore a rejection. */
export const overlayControl = {
  setVisible: (visible: boolean) => callHost('overlay_set_visible', { visible }),
  setLocked: (locked: boolean) => callHost('overlay_set_locked', { locked }),
  showMain: () => callHost('main_show'),
};

/** Keeps OverlayStatusStore equal to the host's overlay state while a view is shown (host only). */
export function mirrorOverlayStatus(): () => void {
  if (!inHost) return () => undefined;
  let active = true;
  let unlisten: Unlisten | null = null;
  void listenEvent<OverlayStatus>('cantora:overlay', (event) => {
    if (active && isOverlayStatus(event.payload)) {
      OverlayStatusStore.setState({ visible: event.payload.visible, locked: event.payload.locked });
    }
  }).then(
    (stop) => (active ? (unlisten = stop) : stop()),
    () => undefined,
  );
  callHost('overlay_status').then(
    (status) => {
      if (active && isOverlayStatus(status)) OverlayStatusStore.setState({ visible: status.visible, locked: status.locked });
    },
    () => undefined,
  );
  return () => {
    active = false;
    unlisten?.();
    unlisten = null;
  };
}
