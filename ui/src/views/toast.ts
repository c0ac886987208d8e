import { createStore } from 'zustand/vanilla';

export type ToastKind = 'success' | 'error';

export interface ToastState {
  msg: string | null;
  kind: ToastKind;
  seq: number;
}

/** How long a notice stays up after its last `showToast`. */
export const TOAST_MS = 2600;

/** The main window's one transient notice; a newer message replaces the shown one. */
export const ToastStore = createStore<ToastState>(() => ({ msg: null, kind: 'success', seq: 0 }));

let hideTimer: ReturnType<typeof setTimeout> | null = null;

/** Shows `msg` for 2600 ms, replacing any notice on screen and restarting its period. */
export function showToast(msg: string, kind: ToastKind = 'success'): void {
  if (hideTimer !== null) clearTimeout(hideTimer);
  ToastStore.setState((s) => ({ msg, kind, seq: s.seq + 1 }));
  hideTimer = setTimeout(() => {
    hideTimer = null;
    ToastStore.setState({ msg: null });
  }, TOAST_MS);
}

/** Clears the notice and its timer (tests, sign-out). */
export function resetToast(): void {
  if (hideTimer !== null) clearTimeout(hideTimer);
  hideTimer = null;
  ToastStore.setState({ msg: null, kind: 'success', seq: 0 });
}
